#pragma once
// A folder of the test's own under the system's temp folder, removed with
// everything in it when the object goes, also when an assertion or a skip
// leaves the test early.
//
// Made by mkdtemp, so its name is new: tests of several builds and several
// checkouts run at once on one machine and share its temp folder, and a
// process id is soon reused there, so a name made from one can meet a
// folder another run is using or one a killed run left behind.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace tare::test {

class ScratchDir {
 public:
  // `what` goes into the name, to tell whose a folder left by a killed run is.
  explicit ScratchDir(const std::string& what = "scratch") {
    std::string pattern = (std::filesystem::temp_directory_path() / ("tare-" + what + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // Empty when the folder could not be made.
  const std::string& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const {
    return std::filesystem::path(path_) / name;
  }

 private:
  std::string path_;
};

}  // namespace tare::test
