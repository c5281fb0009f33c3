#pragma once
// The game keeps no archives: these operations are declared and do nothing.

#include <optional>
#include <string>
#include <vector>

namespace tare {

class ZipUtil {
 public:
  static void Unzip(const std::string& /*zipFilePath*/, const std::string& /*location*/) {}
  static void Zip(const std::string& /*zipFileName*/, const std::vector<std::string>& /*files*/) {}
  // Returns no list.
  static std::optional<std::vector<std::string>> ZipDirectoryContents(const std::string& /*zipFileName*/,
                                                                      const std::string& /*directoryPath*/) {
    return std::nullopt;
  }
};

}  // namespace tare
