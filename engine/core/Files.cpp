#include "engine/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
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
  if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
    return std::to_string(bytes / (1024 * 1024)) + " MiB";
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

bool WriteAllBytes(int fd, const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A temp file beside `path`, made by this process alone: created
// exclusively, so neither a link planted at its name nor a file of another
// process is ever opened. The descriptor (and *tmp), or -1.
int CreateTempBeside(const std::string& path, std::string* tmp) {
  // Atomic: two worlds may write their stores on two threads at once.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    *tmp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    const int fd = ::open(tmp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Some file systems refuse fsync on a folder; the rename is done either way.
void SyncFolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const void* data, size_t size, bool durable,
                         std::string* error) {
  std::string tmp;
  const int fd = CreateTempBeside(path, &tmp);
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  errno = 0;
  bool ok = WriteAllBytes(fd, static_cast<const char*>(data), size) && (!durable || ::fsync(fd) == 0);
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    *error = std::strerror(err ? err : EIO);
    ::unlink(tmp.c_str());
    return false;
  }
  if (durable) SyncFolderOf(path);
  return true;
}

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
