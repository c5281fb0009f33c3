#include "engine/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tare {

const char* FileKindName(unsigned mode) {
  const mode_t m = static_cast<mode_t>(mode);
  if (S_ISREG(m)) return "a regular file";
  if (S_ISLNK(m)) return "a link";
  if (S_ISDIR(m)) return "a folder";
  if (S_ISFIFO(m)) return "a FIFO";
  if (S_ISSOCK(m)) return "a socket";
  if (S_ISCHR(m)) return "a character device";
  if (S_ISBLK(m)) return "a block device";
  return "a special file";
}

std::string ByteBoundText(size_t bytes) {
  if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
  return std::to_string(bytes) + " bytes";
}

namespace {

std::string NotRegular(const struct stat& st) {
  return std::string("it is ") + FileKindName(st.st_mode) + ", not a regular file";
}

// Reads an open regular file to its end, refusing it once it passes maxBytes.
bool ReadOpenFile(int fd, size_t maxBytes, std::string* text, std::string* reason) {
  char buf[16384];
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *reason = std::string("cannot be read: ") + std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    if (text->size() + size_t(n) > maxBytes) {
      *reason = "larger than " + ByteBoundText(maxBytes);  // it grew since it was opened
      return false;
    }
    text->append(buf, static_cast<size_t>(n));
  }
}

}  // namespace

FileRead ReadRegularFile(const std::string& path, size_t maxBytes, std::string* text, std::string* reason) {
  text->clear();
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return FileRead::Missing;
    *reason = std::string("cannot be read: ") + std::strerror(errno);
    return FileRead::Refused;
  }
  if (!S_ISREG(st.st_mode)) {
    *reason = NotRegular(st);
    return FileRead::Refused;
  }
  if (st.st_size > off_t(maxBytes)) {
    *reason = "larger than " + ByteBoundText(maxBytes);
    return FileRead::Refused;
  }
  // Non-blocking, so that a FIFO put in its place since the stat is not waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *reason = std::string("cannot be read: ") + std::strerror(errno);
    return errno == ENOENT ? FileRead::Missing : FileRead::Refused;
  }
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!ok) *reason = NotRegular(st);
  if (ok) ok = ReadOpenFile(fd, maxBytes, text, reason);
  ::close(fd);
  if (!ok) text->clear();
  return ok ? FileRead::Good : FileRead::Refused;
}

}  // namespace tare
