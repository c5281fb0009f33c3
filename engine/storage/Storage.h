#pragma once
// Stored integer settings: integers under text keys, 0 when missing, kept
// across restarts.
//
// FileSettings keeps one JSON object in DIR/settings.json, written atomically
// at every change (temp file in the same folder, fsync, rename, fsync of the
// folder), keeping the previous good copy as settings.json.bak. A damaged file
// never stops the game: it is moved aside to settings.json.damaged-N, a clear
// message goes to standard error, and play starts from the backup when that
// is good, otherwise from defaults.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace tare {

class Settings {
 public:
  virtual ~Settings() = default;
  virtual int32_t GetInt(const std::string& key) const = 0;  // 0 when missing
  virtual void SetInt(const std::string& key, int32_t value) = 0;
  virtual bool HasKey(const std::string& key) const = 0;
  virtual std::map<std::string, int32_t> All() const = 0;
  // False when the last write could not be kept (play goes on from memory).
  virtual bool persistent() const { return true; }
  virtual void Flush() {}
};

class MemorySettings : public Settings {
 public:
  int32_t GetInt(const std::string& key) const override;
  void SetInt(const std::string& key, int32_t value) override;
  bool HasKey(const std::string& key) const override;
  std::map<std::string, int32_t> All() const override { return values_; }
  bool persistent() const override { return false; }

 protected:
  std::map<std::string, int32_t> values_;
};

class FileSettings : public MemorySettings {
 public:
  explicit FileSettings(std::string dataDir);
  void SetInt(const std::string& key, int32_t value) override;
  bool persistent() const override { return writable_; }
  const std::string& path() const { return path_; }
  // Where a damaged file was moved, or empty.
  const std::string& setAside() const { return setAside_; }

 private:
  bool Load(const std::string& file, std::string* error);
  void Write();
  std::string dir_, path_, setAside_;
  bool writable_ = true;
  bool warnedUnwritable_ = false;  // the read-only message is printed once
};

#ifdef __EMSCRIPTEN__
// The browser's settings: one JSON object in localStorage under `key`, written
// at every change. When the page's storage throws (private mode, quota, a
// blocked origin) play goes on from memory and persistent() reads false.
std::unique_ptr<Settings> CreateWebSettings(const std::string& key);
#endif

// $XDG_DATA_HOME/tare, or ~/.local/share/tare; created when missing.
std::string DefaultDataDir();
bool EnsureDir(const std::string& dir);

}  // namespace tare
