#include "engine/storage/Storage.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tare {

// ---------------------------------------------------------------- batches

void Settings::EndBatch() {
  if (batchDepth_ == 0) return;
  if (--batchDepth_ > 0 || !batchChanged_) return;
  batchChanged_ = false;
  Commit();
}

void Settings::Changed() {
  if (batchDepth_ > 0) {
    batchChanged_ = true;
    return;
  }
  Commit();
}

// ---------------------------------------------------------------- memory

int32_t MemorySettings::GetInt(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

void MemorySettings::SetInt(const std::string& key, int32_t value) {
  values_[key] = value;
}

bool MemorySettings::HasKey(const std::string& key) const {
  return values_.count(key) > 0;
}

// ---------------------------------------------------------------- file helpers
// Plain POSIX calls only, so the same code builds for the web toolchain's
// virtual file system.

namespace {

constexpr const char* kLockName = "settings.lock";
constexpr const char* kTempMark = ".tmp-";

std::string ErrnoText(int err) {
  return std::strerror(err);
}

// Anything at `path`, a dangling link included.
bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

const char* KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a link";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return "a special file";
}

enum class ReadResult { Good, Missing, Damaged };

// A regular file of at most kMaxFileBytes into *out. Anything else is never
// read: a FIFO or a device could block or never end. *reason says why.
ReadResult ReadSettingsFile(const std::string& path, std::string* out, std::string* reason) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return ReadResult::Missing;
    *reason = "cannot be read: " + ErrnoText(errno);
    return ReadResult::Damaged;
  }
  if (!S_ISREG(st.st_mode)) {
    *reason = std::string("it is ") + KindOf(st.st_mode) + ", not a regular file";
    return ReadResult::Damaged;
  }
  const std::string tooLarge = "larger than " + std::to_string(FileSettings::kMaxFileBytes / 1024) + " KiB";
  if (st.st_size > off_t(FileSettings::kMaxFileBytes)) {
    *reason = tooLarge;
    return ReadResult::Damaged;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *reason = "cannot be read: " + ErrnoText(errno);
    return ReadResult::Damaged;
  }
  out->clear();
  char buf[4096];
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);  // replaced since the stat
  if (!ok) *reason = "it is not a regular file";
  while (ok) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *reason = "cannot be read: " + ErrnoText(errno);
      ok = false;
    } else if (n == 0) {
      break;
    } else if (out->size() + size_t(n) > FileSettings::kMaxFileBytes) {
      *reason = tooLarge;  // it grew since the stat
      ok = false;
    } else {
      out->append(buf, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  return ok ? ReadResult::Good : ReadResult::Damaged;
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void SyncDir(const std::string& dir) {
  // Some file systems refuse fsync on a folder; the rename is done either way.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A new temp file beside `path`, made by this process alone: created
// exclusively, so neither a link planted at its name nor a file of another
// process is ever opened. Returns the descriptor (and *tmp), or -1.
int CreateTemp(const std::string& path, std::string* tmp) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    *tmp = path + kTempMark + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    const int fd = ::open(tmp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Writes `data` to `path` atomically: a temp file of our own in the same
// folder, fsync, rename over the target (a link there is replaced, not
// followed), fsync of the folder. False with *error on failure (the target
// is then untouched).
bool WriteAtomic(const std::string& dir, const std::string& path, const std::string& data,
                 std::string* error) {
  std::string tmp;
  const int fd = CreateTemp(path, &tmp);
  if (fd < 0) {
    *error = ErrnoText(errno);
    return false;
  }
  errno = 0;
  bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    *error = ErrnoText(err ? err : EIO);
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    *error = ErrnoText(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  SyncDir(dir);
  return true;
}

// Temp files of a run that was killed before its rename.
void RemoveStaleTemps(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  const std::string mains[] = {std::string("settings.json") + kTempMark,
                               std::string("settings.json.bak") + kTempMark};
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    for (const std::string& prefix : mains)
      if (name.compare(0, prefix.size(), prefix) == 0) ::unlink((dir + "/" + name).c_str());
  }
  ::closedir(d);
}

struct Parsed {
  std::map<std::string, int32_t> values;
  size_t dropped = 0;  // other keys beyond the bound
};

// A known key: named, or of a family "Prefix*".
bool Known(const std::vector<std::string>& known, const std::string& key) {
  return std::any_of(known.begin(), known.end(), [&](const std::string& k) {
    if (k.empty() || k.back() != '*') return k == key;
    return std::string_view(key).starts_with(std::string_view(k).substr(0, k.size() - 1));
  });
}

// Parses a settings file: a JSON object of text keys to 32-bit integers.
// False with the reason when the text is anything else. Of the keys, the
// known ones and the first kMaxOtherKeys others (in key order) are kept.
bool ParseSettings(const std::string& text, const std::vector<std::string>& known, Parsed* out,
                   std::string* reason) {
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    *reason = "not valid JSON";
    return false;
  }
  if (!doc.is_object()) {
    *reason = "not a JSON object";
    return false;
  }
  Parsed parsed;
  size_t others = 0;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const nlohmann::json& v = it.value();
    if (!v.is_number_integer()) {
      *reason = "value of \"" + it.key() + "\" is not an integer";
      return false;
    }
    const bool fits = v.is_number_unsigned()
                          ? v.get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max())
                          : v.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                                v.get<int64_t>() <= std::numeric_limits<int32_t>::max();
    if (!fits) {
      *reason = "value of \"" + it.key() + "\" is out of range";
      return false;
    }
    if (!Known(known, it.key()) && ++others > FileSettings::kMaxOtherKeys) {
      ++parsed.dropped;
      continue;
    }
    parsed.values[it.key()] = static_cast<int32_t>(v.get<int64_t>());
  }
  *out = std::move(parsed);
  return true;
}

std::string Serialize(const std::map<std::string, int32_t>& values) {
  nlohmann::json doc = nlohmann::json::object();
  for (auto& [k, v] : values) doc[k] = v;
  // Keys come from game code; replace rather than throw on bad UTF-8.
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Moves a damaged file to FILE.damaged-N (the first free N). Returns the new
// name, or empty when it could not be moved.
std::string SetAside(const std::string& file) {
  for (int n = 1; n < 10000; ++n) {
    const std::string aside = file + ".damaged-" + std::to_string(n);
    if (Exists(aside)) continue;
    return ::rename(file.c_str(), aside.c_str()) == 0 ? aside : std::string();
  }
  return {};
}

struct LoadOutcome {
  ReadResult result = ReadResult::Missing;
  Parsed parsed;
  std::string reason;  // Damaged: why
  std::string aside;   // Damaged: where it went (empty: could not be moved)
};

// Reads and parses one file; a damaged one is moved aside when `mayMove`.
LoadOutcome LoadFile(const std::string& file, const std::vector<std::string>& known, bool mayMove) {
  LoadOutcome out;
  std::string text;
  out.result = ReadSettingsFile(file, &text, &out.reason);
  if (out.result == ReadResult::Missing) return out;
  if (out.result == ReadResult::Good && ParseSettings(text, known, &out.parsed, &out.reason)) return out;
  out.result = ReadResult::Damaged;
  out.parsed = Parsed{};
  if (mayMove) out.aside = SetAside(file);
  return out;
}

void WarnDamaged(const std::string& file, const LoadOutcome& o, const char* startingFrom) {
  const std::string where = o.aside.empty() ? "it could not be moved aside" : "moved to " + o.aside;
  std::fprintf(stderr, "tare: warning: stored settings in %s were damaged (%s); %s; starting from %s\n",
               file.c_str(), o.reason.c_str(), where.c_str(), startingFrom);
}

// The lock file, a regular file of its own: never opened through a link, and
// never a FIFO or a folder, on which the lock could not be taken (two games
// would then write the folder at once). Anything else at the name is moved
// aside, with one message, and the file made anew. -1 when it cannot be had.
int OpenLock(const std::string& lock) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
    if (fd >= 0) ::close(fd);
    // Gone, or a regular file by now: another game starting beside this one
    // moved it aside and made the file; try it again.
    if (::lstat(lock.c_str(), &st) != 0 || S_ISREG(st.st_mode)) continue;
    const std::string aside = SetAside(lock);
    if (aside.empty()) continue;  // moved by that other game first
    std::fprintf(stderr, "tare: warning: the lock file %s was %s, not a regular file; moved to %s\n",
                 lock.c_str(), KindOf(st.st_mode), aside.c_str());
  }
  return -1;
}

}  // namespace

// ---------------------------------------------------------------- file settings

FileSettings::FileSettings(std::string dataDir, std::vector<std::string> knownKeys)
    : dir_(std::move(dataDir)), knownKeys_(std::move(knownKeys)) {
  if (dir_.empty()) dir_ = ".";
  path_ = dir_ + "/settings.json";
  if (!OpenFolder()) return;
  Load();
}

FileSettings::~FileSettings() {
  if (lockFd_ >= 0) ::close(lockFd_);  // frees the lock
}

// The folder must exist and be ours alone; otherwise one message says why
// and nothing is ever written.
bool FileSettings::OpenFolder() {
  const bool isDir = EnsureDir(dir_);
  if (!isDir) {
    const std::string why = Exists(dir_) ? "it is not a folder" : "it cannot be created";
    std::fprintf(
        stderr,
        "tare: warning: the data folder %s is unusable (%s); play goes on, but progress will not be kept\n",
        dir_.c_str(), why.c_str());
    usable_ = writable_ = false;
    return false;
  }
  lockFd_ = OpenLock(dir_ + "/" + kLockName);
  if (lockFd_ < 0) return true;  // a read-only folder: the first write will say so
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) {
    RemoveStaleTemps(dir_);
    return true;
  }
  ::close(lockFd_);
  lockFd_ = -1;
  std::fprintf(
      stderr,
      "tare: warning: the data folder %s is in use by another running game; this one plays from memory "
      "and keeps no progress\n",
      dir_.c_str());
  usable_ = writable_ = false;
  return true;  // its values are still read
}

void FileSettings::Load() {
  const std::string bakPath = path_ + ".bak";
  LoadOutcome main = LoadFile(path_, knownKeys_, usable_);
  if (main.result == ReadResult::Good) {
    values_ = std::move(main.parsed.values);
    if (main.parsed.dropped == 0 || !usable_) return;
    setAside_ = SetAside(path_);
    std::fprintf(
        stderr,
        "tare: warning: stored settings in %s held %zu keys more than the %zu kept; the whole file %s\n",
        path_.c_str(), main.parsed.dropped, kMaxOtherKeys,
        setAside_.empty() ? "could not be moved aside" : ("was moved to " + setAside_).c_str());
    Write();
    return;
  }
  LoadOutcome bak = LoadFile(bakPath, knownKeys_, usable_);
  if (!usable_) {  // another game's files: read what is good, say nothing more
    if (bak.result == ReadResult::Good) values_ = std::move(bak.parsed.values);
    return;
  }
  if (main.result == ReadResult::Missing) {
    if (bak.result == ReadResult::Damaged) WarnDamaged(bakPath, bak, "defaults");
    if (bak.result != ReadResult::Good) return;  // first run: defaults, silently
    std::fprintf(stderr, "tare: warning: stored settings %s were missing; restored from the backup %s\n",
                 path_.c_str(), bakPath.c_str());
    values_ = std::move(bak.parsed.values);
    Write();
    return;
  }
  setAside_ = main.aside;
  const bool useBackup = bak.result == ReadResult::Good;
  WarnDamaged(path_, main, useBackup ? "the backup" : "defaults");
  if (bak.result == ReadResult::Damaged) WarnDamaged(bakPath, bak, "defaults");
  if (!useBackup) return;
  values_ = std::move(bak.parsed.values);
  // Put the recovered values back in place so the next start finds them even
  // when nothing changes in this run.
  Write();
}

void FileSettings::SetInt(const std::string& key, int32_t value) {
  auto it = values_.find(key);
  if (it != values_.end() && it->second == value) return;
  values_[key] = value;
  Changed();
}

void FileSettings::Write() {
  if (!usable_) return;  // said once already
  std::string error;
  bool ok = true;
  // Keep the previous good copy as the backup (only a file that still parses).
  std::string current, reason;
  Parsed parsed;
  if (ReadSettingsFile(path_, &current, &reason) == ReadResult::Good &&
      ParseSettings(current, knownKeys_, &parsed, &reason) && parsed.dropped == 0)
    ok = WriteAtomic(dir_, path_ + ".bak", current, &error);
  if (ok) ok = WriteAtomic(dir_, path_, Serialize(values_), &error);
  if (ok) {
    writable_ = true;
    return;
  }
  if (writable_ && !warnedUnwritable_)
    std::fprintf(
        stderr,
        "tare: warning: cannot write stored settings to %s (%s); keeping them in memory for this run\n",
        path_.c_str(), error.c_str());
  warnedUnwritable_ = true;
  writable_ = false;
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
