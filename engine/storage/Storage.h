#pragma once
// Stored integer settings: integers under text keys, 0 when missing, kept
// across restarts.
//
// FileSettings keeps one JSON object in DIR/settings.json, written atomically
// at every change (a temp file of its own in the same folder, created
// exclusively and never through a link, fsync, rename, fsync of the folder),
// keeping the previous good copy as settings.json.bak. Changes made inside a
// batch (SettingsBatch) go out together in one such write, so a crash leaves
// either all of them or none.
//
// A damaged file never stops the game: it is moved aside to
// settings.json.damaged-N, a clear message goes to standard error, and play
// starts from the backup when that is good, otherwise from defaults. Damaged
// includes anything that is not a regular file (a FIFO is never opened for
// reading in a way that could block) and a file over kMaxFileBytes. A missing
// settings.json next to a good backup is restored from it. Of the keys in a
// file, the known ones (a name, or a family "Prefix*" of keys that grows with
// the game, like one key per level) and at most kMaxOtherKeys others are
// kept; a file with more is set aside whole and rewritten with what was kept.
//
// One game at a time owns a data folder (a lock on DIR/settings.lock, freed
// by the system when the process ends; anything but a regular file at that
// name, a link included, is moved aside with a message). A second game on the same folder
// says so once, reads the stored values and plays from memory, writing
// nothing. A data folder that cannot be made or is not a folder gets one
// message, and play goes on from memory.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

  // Batches nest; the changes are stored when the outermost one ends, in
  // the order the values were set.
  void BeginBatch() { ++batchDepth_; }
  void EndBatch();

 protected:
  // A change to store: now, or at the end of the batch.
  void Changed();
  // Stores every value (one write).
  virtual void Commit() {}

 private:
  int batchDepth_ = 0;
  bool batchChanged_ = false;
};

// Holds a batch open for its scope.
class SettingsBatch {
 public:
  explicit SettingsBatch(Settings& settings) : settings_(settings) { settings_.BeginBatch(); }
  ~SettingsBatch() { settings_.EndBatch(); }
  SettingsBatch(const SettingsBatch&) = delete;
  SettingsBatch& operator=(const SettingsBatch&) = delete;

 private:
  Settings& settings_;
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
  // A settings file larger than this is damaged.
  static constexpr size_t kMaxFileBytes = 256 * 1024;
  // Keys kept beyond the known ones (room for what other versions of the
  // game store).
  static constexpr size_t kMaxOtherKeys = 1024;

  // `knownKeys` are always kept when a file holds too many keys; an entry
  // ending in '*' stands for every key that starts with what comes before it.
  explicit FileSettings(std::string dataDir, std::vector<std::string> knownKeys = {});
  ~FileSettings() override;
  FileSettings(const FileSettings&) = delete;
  FileSettings& operator=(const FileSettings&) = delete;

  void SetInt(const std::string& key, int32_t value) override;
  bool persistent() const override { return writable_; }
  const std::string& path() const { return path_; }
  // Where a damaged file was moved, or empty.
  const std::string& setAside() const { return setAside_; }
  // False when another game holds the folder (this one then writes nothing).
  bool ownsFolder() const { return lockFd_ >= 0; }

 protected:
  void Commit() override { Write(); }

 private:
  bool OpenFolder();
  void Load();
  void Write();
  std::string dir_, path_, setAside_;
  std::vector<std::string> knownKeys_;
  int lockFd_ = -1;
  bool usable_ = true;  // the folder exists and is not in use elsewhere
  bool writable_ = true;
  bool warnedUnwritable_ = false;  // the cannot-write message is printed once
};

#ifdef __EMSCRIPTEN__
// The browser's settings: one JSON object in localStorage under `key`, written
// at every change (once per batch). When the page's storage throws (private
// mode, quota, a blocked origin) play goes on from memory and persistent()
// reads false.
std::unique_ptr<Settings> CreateWebSettings(const std::string& key);
#endif

// $XDG_DATA_HOME/tare, or ~/.local/share/tare; created when missing.
std::string DefaultDataDir();
bool EnsureDir(const std::string& dir);

}  // namespace tare
