/*
 * Holds integer settings by name, in memory alone or backed by a stored text, and the batching
 * that decides when a change is written. In the stored form a change is checked against the
 * limits, applied to the map and the byte count, and then reported to Changed(). That commits at
 * once, or leaves a mark for the outermost EndBatch() to commit. Each commit hands over the full
 * map, so a batch turns many changes into one write.
 */
#include <cstdio>

#include "engine/storage/StorageLocal.h"

namespace tare {

// ---------------------------------------------------------------- batches

void Batched::EndBatch() {
  if (batchDepth_ == 0) return;
  // From depth 2 with a change pending, the first end only lowers the depth to 1; the second
  // reaches 0 and commits. A batch without changes writes nothing.
  if (--batchDepth_ > 0 || !batchChanged_) return;
  batchChanged_ = false;
  Commit();
}

void Batched::Changed() {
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
  // No limits and no Changed() here: these values are never written anywhere.
  values_[key] = value;
}

void MemorySettings::Remove(const std::string& key) {
  values_.erase(key);
}

// Tells a stored 0 from a missing key, which GetInt cannot.
bool MemorySettings::HasKey(const std::string& key) const {
  return values_.count(key) > 0;
}

// ---------------------------------------------------------------- the settings' rules

namespace {

std::string SettingsValueProblem(const nlohmann::json& v) {
  if (!v.is_number_integer()) return "is not an integer";
  return storage::FitsInt32(v) ? std::string() : "is out of range";
}

storage::Rules SettingsRules(std::vector<std::string> known) {
  storage::Rules rules;
  rules.what = "stored settings";
  rules.were = "were";
  rules.maxBytes = StoredSettings::kMaxFileBytes;
  rules.maxKeys = StoredSettings::kMaxKeys;
  rules.maxKeyBytes = StoredSettings::kMaxKeyBytes;
  // The settings are one flat object of integers, so its own level is the only one.
  rules.maxDepth = 1;
  rules.known = std::move(known);
  rules.valueProblem = SettingsValueProblem;
  return rules;
}

storage::Values SettingsAsValues(const std::map<std::string, int32_t>& values) {
  storage::Values out;
  for (const auto& [key, value] : values) out[key] = value;
  return out;
}

}  // namespace

// ---------------------------------------------------------------- stored settings

struct StoredSettings::Store {
  // Declared in order of need: text refers to *medium, and path comes from text.
  std::unique_ptr<storage::Medium> medium;
  storage::StoredText text;
  std::string path = text.shown();
  size_t bytes = storage::kEmptyBytes;
  bool fullTold = false;  // a refused change was told
  Store(std::unique_ptr<storage::Medium> m, const std::string& name, std::vector<std::string> known)
      : medium(std::move(m)), text(*medium, name, SettingsRules(std::move(known))) {}
};

StoredSettings::StoredSettings(std::unique_ptr<storage::Medium> medium, const std::string& name,
                               std::vector<std::string> knownKeys)
    : store_(std::make_unique<Store>(std::move(medium), name, std::move(knownKeys))) {
  for (const auto& [key, value] : store_->text.Load()) {
    // Goes straight into the map instead of through SetInt, so loading neither commits nor warns.
    values_[key] = value.get<int32_t>();
    store_->bytes += storage::EntryBytes(key, value);
  }
}

StoredSettings::~StoredSettings() = default;

void StoredSettings::SetInt(const std::string& key, int32_t value) {
  auto it = values_.find(key);
  if (it != values_.end() && it->second == value) return;
  const size_t before = it == values_.end() ? 0 : storage::EntryBytes(key, it->second);
  const size_t after = storage::EntryBytes(key, value);
  const storage::Rules& rules = store_->text.rules();
  // A key already present may change even when the number of keys is at its limit, but the new
  // total must still fit: going from 7 to 100 adds two digits.
  const bool fits = (it != values_.end() || values_.size() < rules.maxKeys) &&
                    storage::DumpValue(key).size() <= rules.maxKeyBytes + 2 && storage::ValidText(key) &&
                    store_->bytes - before + after <= rules.maxBytes;
  if (!fits) {
    if (!store_->fullTold)
      std::fprintf(stderr, "tare: warning: the stored settings have no room for \"%s\"; it is not kept\n",
                   key.c_str());
    // One flag serves all keys, so only the first refusal in the life of this store is told.
    store_->fullTold = true;
    return;
  }
  // When the entry shrinks, the unsigned difference wraps around, and the addition wraps it back:
  // 50 bytes with an entry going from 12 to 10 gives 48.
  store_->bytes += after - before;
  values_[key] = value;
  Changed();
}

void StoredSettings::Remove(const std::string& key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  // Measured before the erase, which makes the iterator invalid.
  store_->bytes -= storage::EntryBytes(key, it->second);
  values_.erase(it);
  Changed();
}

bool StoredSettings::persistent() const {
  return store_->text.persistent();
}
bool StoredSettings::refusing() const {
  return store_->text.refusing();
}
void StoredSettings::Flush() {
  store_->text.Retry(SettingsAsValues(values_));
}
void StoredSettings::Commit() {
  store_->text.Write(SettingsAsValues(values_));
}
const std::string& StoredSettings::path() const {
  return store_->path;
}
const std::string& StoredSettings::setAside() const {
  return store_->text.setAside();
}

// ---------------------------------------------------------------- file settings

FileSettings::FileSettings(std::shared_ptr<DataFolder> folder, std::vector<std::string> knownKeys)
    : StoredSettings(storage::CreateFileMedium(folder), "settings.json", std::move(knownKeys)),
      folder_(std::move(folder)) {}

// Makes a DataFolder of its own and so takes the folder's lock. A progress store on the same
// directory has to share one folder through the other constructor: a second DataFolder would find
// the lock taken, even within the same process.
FileSettings::FileSettings(std::string dataDir, std::vector<std::string> knownKeys)
    : FileSettings(std::make_shared<DataFolder>(std::move(dataDir)), std::move(knownKeys)) {}

}  // namespace tare
