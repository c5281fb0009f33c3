/*
 * Keeps named integers, texts and JSON documents in a sorted map, with a running count of the
 * bytes they would take when written. A setter goes through one check of key, value and total
 * size, and an accepted change ends in Changed(), which leads to Commit() at once or when the
 * outermost batch ends. The stored form loads the map through a StoredText when it is built and
 * hands the whole map back on each commit. The file form puts that text in the locked data folder.
 * MoveToProgress carries integers over from the settings, and removes them there only after the
 * progress batch has ended.
 */
#include <algorithm>
#include <cstdio>

#include "engine/storage/StorageLocal.h"

namespace tare {

namespace {

// Caps the list of keys already warned about, which Set searches from end to end; once it is full,
// refusals of further keys are silent.
constexpr size_t kProgressRefusalsTold = 32;

std::string ProgressKeyProblem(const std::string& key) {
  if (key.empty()) return "an empty key";
  if (!storage::ValidText(key)) return "a key that is not UTF-8";
  // Length is taken as written in JSON, so escapes count: a"b is three characters but takes four
  // bytes. The 2 is for the enclosing quotes.
  if (storage::DumpValue(key).size() > Progress::kMaxKeyBytes + 2)
    return "a key longer than " + std::to_string(Progress::kMaxKeyBytes) + " bytes";
  return {};
}

// Returns the end of a sentence, which Problem() puts after "a value that". Null, booleans and
// fractions are refused, so a null from Get can only mean that Set never stored the key.
std::string ProgressValueProblem(const nlohmann::json& v) {
  if (v.is_number_integer()) return storage::FitsInt32(v) ? std::string() : "is an integer out of range";
  if (!v.is_string() && !v.is_object() && !v.is_array()) return "is not an integer, a text or a document";
  if (!storage::ValidText(v)) return "holds text that is not UTF-8";
  const std::string written = storage::DumpValue(v);
  if (v.is_string())
    return written.size() - 2 <= Progress::kMaxTextBytes
               ? std::string()
               : "is a text longer than " + std::to_string(Progress::kMaxTextBytes) + " bytes";
  if (written.size() > Progress::kMaxDocumentBytes)
    return "is a document larger than " + std::to_string(Progress::kMaxDocumentBytes / 1024) + " KiB";
  // Comes after the size check, so the text scanned here is never longer than kMaxDocumentBytes.
  if (storage::NestingDepth(written, Progress::kMaxDepth) > Progress::kMaxDepth)
    return "is a document nested more than " + std::to_string(Progress::kMaxDepth) + " levels deep";
  return {};
}

storage::Rules ProgressRules(std::vector<std::string> known) {
  storage::Rules rules;
  rules.what = "stored progress";
  rules.were = "was";
  rules.maxBytes = Progress::kMaxBytes;
  rules.maxKeys = Progress::kMaxKeys;
  rules.maxKeyBytes = Progress::kMaxKeyBytes;
  // The object that holds all the keys is a level of its own, so a document at its full depth sits
  // one level deeper in the file.
  rules.maxDepth = 1 + Progress::kMaxDepth;
  rules.known = std::move(known);
  rules.valueProblem = ProgressValueProblem;
  return rules;
}

}  // namespace

// ---------------------------------------------------------------- progress

Progress::Progress() : bytes_(storage::kEmptyBytes) {}
Progress::~Progress() = default;

std::string Progress::Problem(const std::string& key, const nlohmann::json& value) {
  const std::string keyProblem = ProgressKeyProblem(key);
  if (!keyProblem.empty()) return keyProblem;
  const std::string valueProblem = ProgressValueProblem(value);
  return valueProblem.empty() ? std::string() : "a value that " + valueProblem;
}

// A missing key and a value of another kind both give 0. The conversion itself does not check the
// range, so values_ must hold only integers that fit 32 bits.
int32_t Progress::GetInt(const std::string& key) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second.is_number_integer() ? it->second.get<int32_t>() : 0;
}

std::string Progress::GetText(const std::string& key) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second.is_string() ? it->second.get<std::string>() : std::string();
}

nlohmann::json Progress::GetDocument(const std::string& key) const {
  auto it = values_.find(key);
  return it != values_.end() && (it->second.is_object() || it->second.is_array()) ? it->second
                                                                                  : nlohmann::json();
}

bool Progress::Has(const std::string& key) const {
  return values_.count(key) > 0;
}

std::vector<std::string> Progress::Keys(const std::string& prefix) const {
  std::vector<std::string> out;
  // Keys with one prefix are neighbours in the sorted map: for "lv" among "a", "lv1", "lv2", "m"
  // the walk starts at "lv1" and stops at "m". An empty prefix gives every key.
  for (auto it = values_.lower_bound(prefix); it != values_.end() && it->first.starts_with(prefix); ++it)
    out.push_back(it->first);
  return out;
}

nlohmann::json Progress::All() const {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, value] : values_) out[key] = value;
  return out;
}

bool Progress::SetInt(const std::string& key, int32_t value) {
  return Set(key, value);
}
bool Progress::SetText(const std::string& key, const std::string& text) {
  return Set(key, text);
}

bool Progress::SetDocument(const std::string& key, const nlohmann::json& document) {
  const bool isDocument = document.is_object() || document.is_array();
  // The reason is passed along because Set alone would take an integer or a text here.
  return Set(key, document, isDocument ? nullptr : "a document that is not a JSON object or array");
}

nlohmann::json Progress::Get(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nlohmann::json() : it->second;
}

// Checked in full before anything changes; a refusal is told once per key.
bool Progress::Set(const std::string& key, nlohmann::json value, const char* refused) {
  auto it = values_.find(key);
  // An equal value costs no write. A caller's refusal must skip this shortcut, or it would be
  // reported as success.
  if (!refused && it != values_.end() && it->second == value) return true;
  std::string problem = refused ? refused : Problem(key, value);
  const size_t before = it == values_.end() ? 0 : storage::EntryBytes(key, it->second);
  const size_t after = problem.empty() ? storage::EntryBytes(key, value) : 0;
  // Only a new key can break this limit; a full store still takes new values for the keys it has.
  if (problem.empty() && it == values_.end() && values_.size() >= kMaxKeys)
    problem = "more than " + std::to_string(kMaxKeys) + " keys";
  // The old entry is taken off first: with 100 bytes held, replacing a 20-byte entry by one of 30
  // is judged as 110. Since bytes_ includes the old entry, the subtraction cannot go below zero.
  if (problem.empty() && bytes_ - before + after > kMaxBytes)
    problem = "more than " + std::to_string(kMaxBytes / 1024) + " KiB in all";
  if (!problem.empty()) {
    const bool told = std::find(refusedTold_.begin(), refusedTold_.end(), key) != refusedTold_.end();
    if (!told && refusedTold_.size() < kProgressRefusalsTold) {
      std::fprintf(stderr, "tare: warning: the stored progress does not keep \"%s\" (%s)\n",
                   storage::DumpValue(key).substr(1, 80).c_str(), problem.c_str());
      refusedTold_.push_back(key);
    }
    return false;
  }
  bytes_ = bytes_ - before + after;
  values_[key] = std::move(value);
  // Last, because outside a batch this commits right away and the commit reads the map.
  Changed();
  return true;
}

void Progress::Remove(const std::string& key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  bytes_ -= storage::EntryBytes(key, it->second);
  values_.erase(it);
  Changed();
}

// Replaces everything without checks and without Changed(), so loading does not write the same
// values back. The byte count is rebuilt from the new map.
void Progress::Reset(std::map<std::string, nlohmann::json> values) {
  values_ = std::move(values);
  bytes_ = storage::kEmptyBytes;
  for (const auto& [key, value] : values_) bytes_ += storage::EntryBytes(key, value);
}

// ---------------------------------------------------------------- stored progress

struct StoredProgress::Store {
  // The order of these members matters: text is built on *medium, and path is read from text. It
  // also makes text go before the medium it uses.
  std::unique_ptr<storage::Medium> medium;
  storage::StoredText text;
  std::string path = text.shown();
  Store(std::unique_ptr<storage::Medium> m, const std::string& name, std::vector<std::string> known)
      : medium(std::move(m)), text(*medium, name, ProgressRules(std::move(known))) {}
};

StoredProgress::StoredProgress(std::unique_ptr<storage::Medium> medium, const std::string& name,
                               std::vector<std::string> knownKeys)
    : store_(std::make_unique<Store>(std::move(medium), name, std::move(knownKeys))) {
  Reset(store_->text.Load());
}

// Defined here, where Store is a complete type, as the unique_ptr needs to delete it.
StoredProgress::~StoredProgress() = default;

bool StoredProgress::persistent() const {
  return store_->text.persistent();
}
bool StoredProgress::refusing() const {
  return store_->text.refusing();
}
void StoredProgress::Flush() {
  store_->text.Retry(values());
}
void StoredProgress::Commit() {
  store_->text.Write(values());
}
const std::string& StoredProgress::path() const {
  return store_->path;
}
const std::string& StoredProgress::setAside() const {
  return store_->text.setAside();
}

// The folder is copied for the medium and moved only afterwards, since the base is built before
// folder_; moving it in the first step would leave folder_ empty.
FileProgress::FileProgress(std::shared_ptr<DataFolder> folder, std::vector<std::string> knownKeys)
    : StoredProgress(storage::CreateFileMedium(folder), "progress.json", std::move(knownKeys)),
      folder_(std::move(folder)) {}

// ---------------------------------------------------------------- moving keys out of the settings

size_t MoveToProgress(Settings& settings, Progress& progress, const std::vector<std::string>& keep) {
  // The larger number wins: settings 9 over progress 7 stores 9, while settings 5 leaves the 7
  // alone. In both cases the key then leaves the settings. Returns how many keys left.
  std::vector<std::string> moved;
  {
    // The inner block ends this batch, and so commits it, before persistent() is asked below.
    StoreBatch batch(progress);
    for (const auto& [key, value] : settings.All()) {
      if (storage::KnownKey(keep, key)) continue;
      const nlohmann::json held = progress.Get(key);
      if (!held.is_null() && !held.is_number_integer()) continue;  // another kind of value: both stay
      if (held.is_number_integer() && held.get<int32_t>() >= value) {
        moved.push_back(key);
        continue;
      }
      // A value the progress refuses is not listed, so it stays in the settings.
      if (progress.SetInt(key, value)) moved.push_back(key);
    }
  }
  // Out of the settings only once the progress holds them for good (or
  // when neither store writes, as in a second game on the folder).
  if (moved.empty() || (!progress.persistent() && settings.persistent())) return 0;
  // A run stopped before these removals are written leaves keys in both stores. The next call
  // finds the progress value at least as large and just removes them.
  StoreBatch batch(settings);
  for (const std::string& key : moved) settings.Remove(key);
  return moved.size();
}

}  // namespace tare
