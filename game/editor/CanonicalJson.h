#pragma once
// The content's one canonical JSON form (what `make format` writes): two-space
// indents; a value whose one-line form fits in 110 columns and nests at most
// three levels deep on one line; keys in their order; numbers in their
// shortest form at ten significant digits. A level the editor saves reads as
// the authored ones do and passes the content's canonical check.

#include <string>

#include <nlohmann/json.hpp>

namespace tare::editor {

std::string CanonicalJson(const nlohmann::ordered_json& value);

}  // namespace tare::editor
