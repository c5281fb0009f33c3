#include <nlohmann/json.hpp>

#include "engine/scene/Scene.h"

namespace tare {

namespace {

const nlohmann::json& NullJson() {
  static const nlohmann::json null;
  return null;
}

}  // namespace

SharedJson::SharedJson(nlohmann::json value) {
  if (value.is_null()) return;
  // 0 stays the null's: a document that hashes to it is told apart by its value.
  hash_ = uint64_t(std::hash<nlohmann::json>{}(value)) | 1u;
  value_ = std::make_shared<const nlohmann::json>(std::move(value));
}

const nlohmann::json& SharedJson::get() const { return value_ ? *value_ : NullJson(); }

bool SharedJson::operator==(const SharedJson& other) const {
  if (hash_ != other.hash_) return false;
  return value_ == other.value_ || get() == other.get();
}

}  // namespace tare
