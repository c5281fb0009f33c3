// The data folder, its lock, and the stores' files in it. Plain POSIX calls
// only, so the same code builds for the web toolchain's virtual file system.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/Files.h"
#include "engine/storage/StorageLocal.h"

namespace tare {

namespace {

constexpr const char* kFolderLockName = "settings.lock";
constexpr const char* kFolderTempMark = ".tmp-";  // WriteFileAtomically's temp files

std::string FolderErrno(int err) {
  return std::strerror(err);
}

// Anything at `path`, a dangling link included.
bool FolderEntryExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Moves `file` to FILE.damaged-N (the first free N): the new name, or empty
// with *error.
std::string MoveAsideDamaged(const std::string& file, std::string* error) {
  for (int n = 1; n < 10000; ++n) {
    const std::string aside = file + ".damaged-" + std::to_string(n);
    if (FolderEntryExists(aside)) continue;
    if (::rename(file.c_str(), aside.c_str()) == 0) return aside;
    *error = FolderErrno(errno);
    return {};
  }
  *error = "no free name";
  return {};
}

// Opens the lock file, a regular file of its own: never through a link, and
// never a FIFO or a folder, on which the lock could not be taken (two games
// would then write the folder at once). Anything else at the name is moved
// aside, with one message, and the file made anew. A file this game may not
// write is locked through a read-only descriptor, which locks as well. -1
// with *error when it cannot be had.
int OpenFolderLock(const std::string& lock, std::string* error) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    const int openError = errno;
    *error = FolderErrno(openError);
    if (fd < 0 && (openError == EACCES || openError == EROFS || openError == EPERM)) {
      fd = ::open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0 && errno == ENOENT) return -1;  // it cannot be made here
      if (fd < 0) *error = FolderErrno(errno);
    }
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
    if (fd >= 0) ::close(fd);
    if (::lstat(lock.c_str(), &st) != 0) {
      if (errno != ENOENT) return -1;
      continue;  // gone: another game starting beside this one moved it; try again
    }
    if (S_ISREG(st.st_mode)) {
      if (fd < 0) return -1;  // a regular file that cannot be opened
      continue;               // made by that other game meanwhile
    }
    std::string moveError;
    const std::string aside = MoveAsideDamaged(lock, &moveError);
    if (aside.empty()) continue;  // moved by that other game first
    std::fprintf(stderr, "tare: warning: the lock file %s was %s, not a regular file; moved to %s\n",
                 lock.c_str(), FileKindName(st.st_mode), aside.c_str());
  }
  return -1;
}

// Temp files of a run that was killed before its rename.
void RemoveStaleTemps(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    for (const char* store : {"settings.json", "progress.json"}) {
      for (const std::string& file : {std::string(store), std::string(store) + ".bak"}) {
        const std::string prefix = file + kFolderTempMark;
        if (name.compare(0, prefix.size(), prefix) == 0) ::unlink((dir + "/" + name).c_str());
      }
    }
  }
  ::closedir(d);
}

class FileMedium : public storage::Medium {
 public:
  explicit FileMedium(std::shared_ptr<DataFolder> folder) : folder_(std::move(folder)) {}
  bool readable() const override { return folder_->readable(); }
  bool writable() const override { return folder_->writable(); }
  storage::ReadResult Read(const std::string& name, size_t maxBytes, std::string* text,
                           std::string* reason) override {
    switch (ReadRegularFile(Path(name), maxBytes, text, reason)) {
      case FileRead::Good:
        return storage::ReadResult::Good;
      case FileRead::Missing:
        return storage::ReadResult::Missing;
      case FileRead::Refused:
        break;
    }
    return storage::ReadResult::Damaged;
  }
  bool Write(const std::string& name, const std::string& text, std::string* error) override {
    return WriteFileAtomically(Path(name), text.data(), text.size(), /*durable=*/true, error);
  }
  std::string SetAside(const std::string& name, std::string* error) override {
    return MoveAsideDamaged(Path(name), error);
  }
  std::string Shown(const std::string& name) const override { return Path(name); }

 private:
  std::string Path(const std::string& name) const { return folder_->dir() + "/" + name; }
  std::shared_ptr<DataFolder> folder_;
};

}  // namespace

std::unique_ptr<storage::Medium> storage::CreateFileMedium(std::shared_ptr<DataFolder> folder) {
  return std::make_unique<FileMedium>(std::move(folder));
}

// ---------------------------------------------------------------- the folder

DataFolder::DataFolder(std::string dir) : dir_(std::move(dir)) {
  if (dir_.empty()) dir_ = ".";
  readable_ = EnsureDir(dir_);
  if (!readable_) {
    const std::string why = FolderEntryExists(dir_) ? "it is not a folder" : "it cannot be created";
    std::fprintf(
        stderr,
        "tare: warning: the data folder %s is unusable (%s); play goes on, but progress will not be kept\n",
        dir_.c_str(), why.c_str());
    return;
  }
  const std::string lock = dir_ + "/" + kFolderLockName;
  std::string error;
  const int fd = OpenFolderLock(lock, &error);
  if (fd < 0) {
    std::fprintf(
        stderr,
        "tare: warning: the lock file %s cannot be opened (%s); this game plays from memory and keeps "
        "no progress\n",
        lock.c_str(), error.c_str());
    return;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    lockFd_ = fd;
    RemoveStaleTemps(dir_);
    return;
  }
  ::close(fd);
  std::fprintf(
      stderr,
      "tare: warning: the data folder %s is in use by another running game; this one plays from memory "
      "and keeps no progress\n",
      dir_.c_str());
}

DataFolder::~DataFolder() {
  if (lockFd_ >= 0) ::close(lockFd_);  // frees the lock
}

// ---------------------------------------------------------------- folders

bool EnsureDir(const std::string& dir) {
  if (dir.empty()) return false;
  // Create every missing level from the top down, like `mkdir -p`.
  for (size_t pos = 1; pos <= dir.size(); ++pos) {
    if (pos != dir.size() && dir[pos] != '/') continue;
    const std::string part = dir.substr(0, pos);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string EnsureFolderInside(const std::string& base, const std::string& relative, std::string* error) {
  std::string path = base;
  size_t start = 0;
  while (start < relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    const std::string part = relative.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      *error = "'" + relative + "' leaves " + base;
      return {};
    }
    path += "/" + part;
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
      *error = "cannot make " + path + ": " + FolderErrno(errno);
      return {};
    }
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      *error = path + " is " + (::lstat(path.c_str(), &st) == 0 ? FileKindName(st.st_mode) : "gone") +
               ", not a folder (a link is never followed)";
      return {};
    }
  }
  return path;
}

std::string DefaultDataDir() {
  std::string dir;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (xdg && *xdg)
    dir = std::string(xdg) + "/tare";
  else if (home && *home)
    dir = std::string(home) + "/.local/share/tare";
  else
    dir = "tare-data";  // no home folder: beside the working directory
  EnsureDir(dir);
  return dir;
}

}  // namespace tare
