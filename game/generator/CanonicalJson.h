#pragma once
// The content's canonical JSON form, as `make format` (scripts/format_content.py)
// writes it, for the documents the game writes itself (generated levels): two-space
// indents; a value whose one-line form fits in 110 columns and nests at most
// three levels deep on one line; keys in their order; numbers in their
// shortest form at ten significant digits. The content test holds the two
// writers to the same bytes over the shipped content.

#include <string>

#include <nlohmann/json.hpp>

namespace tare::generator {

std::string CanonicalJson(const nlohmann::ordered_json& value);
// One number as the canonical form writes it ("9.44", "10.0", "3").
std::string CanonicalNumber(const nlohmann::ordered_json& number);

}  // namespace tare::generator
