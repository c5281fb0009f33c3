#include "engine/storage/Storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <nlohmann/json.hpp>

namespace tare {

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

std::string ErrnoText(int err) {
  return std::strerror(err);
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Whole file into *out. False with errno set when it cannot be read.
bool ReadFile(const std::string& path, std::string* out) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  out->clear();
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      errno = err;
      return false;
    }
    if (n == 0) break;
    out->append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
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
  const int fd = ::open(dir.c_str(), O_RDONLY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes `data` to `path` atomically: a temp file in the same folder, fsync,
// rename over the target, fsync of the folder. False with *error on failure
// (the target is then untouched).
bool WriteAtomic(const std::string& dir, const std::string& path, const std::string& data,
                 std::string* error) {
  const std::string tmp = path + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    *error = ErrnoText(errno);
    return false;
  }
  bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
  const int err = errno;
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    *error = ErrnoText(err ? err : errno);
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

// Parses a settings file: a JSON object of text keys to 32-bit integers.
// False with the reason when the text is anything else.
bool ParseSettings(const std::string& text, std::map<std::string, int32_t>* out, std::string* reason) {
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    *reason = "not valid JSON";
    return false;
  }
  if (!doc.is_object()) {
    *reason = "not a JSON object";
    return false;
  }
  std::map<std::string, int32_t> values;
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
    values[it.key()] = static_cast<int32_t>(v.get<int64_t>());
  }
  *out = std::move(values);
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

enum class LoadResult { Good, Missing, Damaged };

struct LoadOutcome {
  LoadResult result = LoadResult::Missing;
  std::map<std::string, int32_t> values;
  std::string reason;  // Damaged: why
  std::string aside;   // Damaged: where it went (empty: could not be moved)
};

LoadOutcome LoadOrSetAside(const std::string& file) {
  LoadOutcome out;
  std::string text;
  if (!ReadFile(file, &text)) {
    if (errno == ENOENT) return out;
    out.reason = "cannot be read: " + ErrnoText(errno);
  } else if (ParseSettings(text, &out.values, &out.reason)) {
    out.result = LoadResult::Good;
    return out;
  }
  out.result = LoadResult::Damaged;
  out.values.clear();
  out.aside = SetAside(file);
  return out;
}

void WarnDamaged(const std::string& file, const LoadOutcome& o, const char* startingFrom) {
  const std::string where = o.aside.empty() ? "it could not be moved aside" : "moved to " + o.aside;
  std::fprintf(stderr, "tare: warning: stored settings in %s were damaged (%s); %s; starting from %s\n",
               file.c_str(), o.reason.c_str(), where.c_str(), startingFrom);
}

}  // namespace

// ---------------------------------------------------------------- file settings

FileSettings::FileSettings(std::string dataDir) : dir_(std::move(dataDir)) {
  if (dir_.empty()) dir_ = ".";
  EnsureDir(dir_);
  path_ = dir_ + "/settings.json";
  std::string unused;
  Load(path_, &unused);
}

bool FileSettings::Load(const std::string& file, std::string* error) {
  LoadOutcome main = LoadOrSetAside(file);
  if (main.result == LoadResult::Good) {
    values_ = std::move(main.values);
    return true;
  }
  if (main.result == LoadResult::Missing) return true;  // first run: defaults, silently

  *error = main.reason;
  setAside_ = main.aside;
  const std::string bakPath = file + ".bak";
  LoadOutcome bak = LoadOrSetAside(bakPath);
  const bool useBackup = bak.result == LoadResult::Good;
  WarnDamaged(file, main, useBackup ? "the backup" : "defaults");
  if (bak.result == LoadResult::Damaged) WarnDamaged(bakPath, bak, "defaults");
  if (!useBackup) return false;
  values_ = std::move(bak.values);
  // Put the recovered values back in place so the next start finds them even
  // when nothing changes in this run.
  Write();
  return false;
}

void FileSettings::SetInt(const std::string& key, int32_t value) {
  auto it = values_.find(key);
  if (it != values_.end() && it->second == value) return;
  values_[key] = value;
  Write();
}

void FileSettings::Write() {
  std::string error;
  bool ok = true;
  // Keep the previous good copy as the backup (only a file that still parses).
  std::string current;
  std::map<std::string, int32_t> parsed;
  std::string reason;
  if (ReadFile(path_, &current) && ParseSettings(current, &parsed, &reason))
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
