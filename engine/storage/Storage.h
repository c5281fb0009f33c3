#pragma once
// What the game keeps across restarts, in two stores of the data folder:
//
// - Settings: integers under text keys, 0 when missing (DIR/settings.json;
//   in the browser one localStorage key). The game keeps only its level
//   counter and level index there.
// - Progress: everything else the game keeps (stars, what it has taught,
//   results, levels made or generated, options): integers, texts and small
//   JSON documents under text keys, each bounded and the whole bounded
//   (DIR/progress.json; in the browser a localStorage key of its own).
//
// Both stores keep the same promises. A change is written at once, or once
// at the end of a batch (StoreBatch), so a crash leaves all of a batch or
// none of it. A write is atomic (a temp file of its own in the same folder,
// created exclusively and never through a link, fsync, rename, fsync of the
// folder), keeps the previous good copy as NAME.bak and is compact, never
// larger than what the store reads back: what the game writes it can always
// read. A damaged store never stops the game and is never silently
// replaced: it is moved aside to NAME.damaged-N with one message, and play
// starts from the backup when that is good, otherwise from defaults; when
// it cannot be moved aside it is left in place and nothing is written over
// it. Damaged includes anything but a regular file (never opened in a way
// that could block), a file over the store's size bound and a value the
// store does not hold. Of the keys, the known ones (a name, or a family
// "Prefix*") come first and the others follow in key order while the count
// and size bounds allow; a file that held more is moved aside whole and
// written again with what was kept. A missing file beside a good backup is
// restored from it.
//
// One game at a time owns a data folder (DataFolder: a lock on
// DIR/settings.lock, freed by the system when the process ends; anything
// but a regular file at that name, a link included, is moved aside with a
// message). A game that cannot take the lock (another game holds it, or the
// lock file cannot be opened) says so once, reads what is stored and plays
// from memory, writing nothing. A data folder that cannot be made or is not
// a folder gets one message, and play goes on from memory.
//
// A write that fails (a full disk, a full browser quota) is told once and
// tried again at the next change and at every Flush(), until one succeeds;
// persistent() is false meanwhile, so the platform can tell the player.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tare {

namespace storage {
class Medium;  // where a store's text lives (the module's own)
}  // namespace storage

// Batching shared by both stores: batches nest, and the changes are stored
// when the outermost one ends, in one write.
class Batched {
 public:
  virtual ~Batched() = default;
  void BeginBatch() { ++batchDepth_; }
  void EndBatch();
  // False while what the game changed is not stored (a write failed, or
  // the store cannot write at all): play goes on from memory.
  virtual bool persistent() const { return false; }
  // A write was refused (a full disk or quota) and what changed since is not
  // stored yet; false for a store that never writes (in memory, or a folder
  // in use).
  virtual bool refusing() const { return false; }
  // Tries again to store what a failed write left unsaved.
  virtual void Flush() {}

 protected:
  // A change to store: now, or at the end of the batch.
  void Changed();
  // Stores every value (one write).
  virtual void Commit() {}

 private:
  int batchDepth_ = 0;
  bool batchChanged_ = false;
};

// Holds a batch of one store open for its scope.
class StoreBatch {
 public:
  explicit StoreBatch(Batched& store) : store_(store) { store_.BeginBatch(); }
  ~StoreBatch() { store_.EndBatch(); }
  StoreBatch(const StoreBatch&) = delete;
  StoreBatch& operator=(const StoreBatch&) = delete;

 private:
  Batched& store_;
};

// ---------------------------------------------------------------- the data folder

class DataFolder {
 public:
  // Makes the folder when missing and takes its lock; says once when it
  // cannot (see the top of this file).
  explicit DataFolder(std::string dir);
  ~DataFolder();
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

  const std::string& dir() const { return dir_; }
  // The folder is there and this game holds its lock: the stores may write.
  bool writable() const { return lockFd_ >= 0; }
  // The folder is there (its files may be read).
  bool readable() const { return readable_; }

 private:
  std::string dir_;
  int lockFd_ = -1;
  bool readable_ = false;
};

// ---------------------------------------------------------------- settings

class Settings : public Batched {
 public:
  virtual int32_t GetInt(const std::string& key) const = 0;  // 0 when missing
  virtual void SetInt(const std::string& key, int32_t value) = 0;
  virtual void Remove(const std::string& key) = 0;
  virtual bool HasKey(const std::string& key) const = 0;
  virtual std::map<std::string, int32_t> All() const = 0;
};

class MemorySettings : public Settings {
 public:
  int32_t GetInt(const std::string& key) const override;
  void SetInt(const std::string& key, int32_t value) override;
  void Remove(const std::string& key) override;
  bool HasKey(const std::string& key) const override;
  std::map<std::string, int32_t> All() const override { return values_; }

 protected:
  std::map<std::string, int32_t> values_;
};

// Settings kept on a medium (a file of the data folder, a localStorage
// key) by the rules at the top of this file. Bounds: the text,
// kMaxFileBytes; keys, kMaxKeys of at most kMaxKeyBytes each (as written).
// A new key past the bounds is refused with one message, so that what is
// written always reads back whole.
class StoredSettings : public MemorySettings {
 public:
  static constexpr size_t kMaxFileBytes = 256 * 1024;
  static constexpr size_t kMaxKeys = 1024;
  static constexpr size_t kMaxKeyBytes = 128;

  // `knownKeys` come first when a text holds more than the bounds; an entry
  // ending in '*' stands for every key that starts with what comes before it.
  StoredSettings(std::unique_ptr<storage::Medium> medium, const std::string& name,
                 std::vector<std::string> knownKeys);
  ~StoredSettings() override;

  void SetInt(const std::string& key, int32_t value) override;
  void Remove(const std::string& key) override;
  bool persistent() const override;
  bool refusing() const override;
  void Flush() override;
  // Where the settings are kept (a path, a localStorage key).
  const std::string& path() const;
  // Where a damaged text was moved, or empty.
  const std::string& setAside() const;

 protected:
  void Commit() override;

 private:
  struct Store;
  std::unique_ptr<Store> store_;
};

// DIR/settings.json.
class FileSettings : public StoredSettings {
 public:
  FileSettings(std::shared_ptr<DataFolder> folder, std::vector<std::string> knownKeys = {});
  // On a folder of its own (tests, tools).
  explicit FileSettings(std::string dataDir, std::vector<std::string> knownKeys = {});
  bool ownsFolder() const { return folder_->writable(); }

 private:
  std::shared_ptr<DataFolder> folder_;
};

// ---------------------------------------------------------------- progress

// The game's own store. A value is an integer (32-bit), a text (UTF-8, at
// most kMaxTextBytes as written) or a document (a JSON object or array of
// at most kMaxDocumentBytes as written, nesting at most kMaxDepth deep).
// A key is 1 to kMaxKeyBytes of UTF-8; families of keys share a prefix
// ("Stars3", "daily/2026-01-03"). At most kMaxKeys keys, and the whole
// written compactly in at most kMaxBytes: a Set that would pass a bound
// changes nothing and returns false (the feature decides what to give up),
// with one message per key.
class Progress : public Batched {
 public:
  static constexpr size_t kMaxBytes = 512 * 1024;
  static constexpr size_t kMaxKeys = 4096;
  static constexpr size_t kMaxKeyBytes = 128;
  static constexpr size_t kMaxTextBytes = 4 * 1024;
  static constexpr size_t kMaxDocumentBytes = 64 * 1024;
  static constexpr int kMaxDepth = 32;

  Progress();
  ~Progress() override;

  // What is stored under `key`, or the missing value (0, "", null) when the
  // key is missing or holds a value of another kind.
  int32_t GetInt(const std::string& key) const;
  std::string GetText(const std::string& key) const;
  nlohmann::json GetDocument(const std::string& key) const;
  // Whatever is stored under `key` (null when missing).
  nlohmann::json Get(const std::string& key) const;
  bool Has(const std::string& key) const;
  // The keys that start with `prefix` (every key for ""), in key order.
  std::vector<std::string> Keys(const std::string& prefix = "") const;
  // Every key and value (for the driver and the tests).
  nlohmann::json All() const;
  // Bytes the store takes as written; never more than kMaxBytes.
  size_t bytes() const { return bytes_; }

  bool SetInt(const std::string& key, int32_t value);
  bool SetText(const std::string& key, const std::string& text);
  bool SetDocument(const std::string& key, const nlohmann::json& document);
  void Remove(const std::string& key);

  // Why `value` is not one the store holds under `key`, or empty.
  static std::string Problem(const std::string& key, const nlohmann::json& value);

 protected:
  // The values a store starts from (after its load).
  void Reset(std::map<std::string, nlohmann::json> values);
  const std::map<std::string, nlohmann::json>& values() const { return values_; }

 private:
  bool Set(const std::string& key, nlohmann::json value, const char* refused = nullptr);
  std::map<std::string, nlohmann::json> values_;
  size_t bytes_;
  std::vector<std::string> refusedTold_;  // keys whose refusal was told
};

// Progress kept on a medium, by the rules at the top of this file.
class StoredProgress : public Progress {
 public:
  // `knownKeys` as for StoredSettings.
  StoredProgress(std::unique_ptr<storage::Medium> medium, const std::string& name,
                 std::vector<std::string> knownKeys);
  ~StoredProgress() override;
  bool persistent() const override;
  bool refusing() const override;
  void Flush() override;
  const std::string& path() const;
  const std::string& setAside() const;

 protected:
  void Commit() override;

 private:
  struct Store;
  std::unique_ptr<Store> store_;
};

// DIR/progress.json, on the data folder the settings use.
class FileProgress : public StoredProgress {
 public:
  FileProgress(std::shared_ptr<DataFolder> folder, std::vector<std::string> knownKeys = {});

 private:
  std::shared_ptr<DataFolder> folder_;
};

// Moves every key of `settings` that is not among `keep` (names, or
// families "Prefix*") into `progress`: what earlier versions of the game
// kept among the settings. A key both hold keeps the larger value (what is
// moved counts up: best results, things done). The progress is written
// first, then the settings without the moved keys, so a crash between the
// two writes loses nothing (the next start moves them again). A key the
// progress store refuses stays in the settings. Returns the keys moved.
size_t MoveToProgress(Settings& settings, Progress& progress, const std::vector<std::string>& keep);

#ifdef __EMSCRIPTEN__
// The browser's stores: one JSON object in localStorage under `key`, its
// backup under KEY.bak and damaged values under KEY.damaged-N, with the
// file stores' bounds and rules. A store the page refuses to read plays
// from memory; a refused write (a full quota) is tried again later.
std::unique_ptr<Settings> CreateWebSettings(const std::string& key, std::vector<std::string> knownKeys);
std::unique_ptr<Progress> CreateWebProgress(const std::string& key, std::vector<std::string> knownKeys);
#endif

// $XDG_DATA_HOME/tare, or ~/.local/share/tare; created when missing.
std::string DefaultDataDir();
bool EnsureDir(const std::string& dir);
// Makes `relative` ("Tare_Screenshot/540x960") under the folder `base`,
// level by level, never through a link: a link, or anything but a folder,
// at any of its names is refused with *error saying which. The folder made,
// or empty.
std::string EnsureFolderInside(const std::string& base, const std::string& relative, std::string* error);

}  // namespace tare
