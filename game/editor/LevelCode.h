#pragma once
// The compact code of a level that a link carries in its fragment
// ("#L" + base64url): props by their catalogue id, weights and bounds, rest
// places on a coarse grid of the table, and the target. Version 1, byte by
// byte (docs/editor.md has a worked example):
//
//   version (1) | prop count | target | per prop: id, cell, weight, min, max | CRC-8
//
// Numbers are unsigned LEB128 varints in their shortest form; the CRC-8
// (polynomial 0x07, seeded with the number of bytes before it, xor 0xa5)
// covers every byte before it. Decoding is strict: every
// number within its bound, nothing left over, no prop twice, no cell taken
// twice, so that what decodes encodes back to the same text. Whether the
// ids name props of the catalogue, and whether the level is fair, is for the
// checks that follow (LevelVerdict).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tare::editor {

inline constexpr int kCodeVersion = 1;
inline constexpr size_t kMaxProps = 10;
inline constexpr int32_t kMaxWeight = 9999;
inline constexpr int32_t kMaxTarget = 99999;
inline constexpr size_t kMaxLinkChars = 400;  // of the fragment, its "#L" included

// The grid of rest places: kGridColumns across the table (x), rows in front
// of the scale's plate and rows behind it (z), clear of the plate. Its outer
// columns keep a prop's badge inside the play view's margin on a phone of
// every aspect class.
inline constexpr int kGridColumns = 13;
inline constexpr int kGridRows = 6;
inline constexpr int kGridCells = kGridColumns * kGridRows;

struct DraftProp {
  int kind = 0;  // the catalogue's id, 1 to 255
  int cell = 0;  // 0 to kGridCells - 1
  int32_t weight = 0, minWeight = 0, maxWeight = 0;
  bool operator==(const DraftProp&) const = default;
};

// A level as the editor and links hold it.
struct Draft {
  int32_t target = 0;
  std::vector<DraftProp> props;
  bool operator==(const Draft&) const = default;
};

enum class CodeError {
  None,
  Empty,          // no level in the fragment
  TooLong,        // longer than kMaxLinkChars
  NotALevel,      // the fragment is not "#L..."
  BadBase64,      // a character outside base64url, or a length base64 never has
  Damaged,        // the check byte does not match: cut short or changed on the way
  NewerVersion,   // made by a later version of the game
  Truncated,      // the bytes end inside a number or a prop
  TrailingBytes,  // bytes left after the last prop
  NoProps,        // a level needs at least one prop
  TooManyProps,   // more than kMaxProps
  OutOfRange,     // a number outside its bound (an id, a cell, a weight, the target)
  WrongBounds,    // a weight outside its own min and max
  DuplicateProp,  // the same catalogue prop twice
  CellTaken,      // two props on one cell
};
const char* CodeErrorName(CodeError e);

// Rest place of a cell on the table (x, z; the table's height is the level's).
struct CellPlace {
  float x = 0.f, z = 0.f;
};
CellPlace PlaceOfCell(int cell);
int CellAt(int column, int row);

// "L" + base64url of the bytes (no padding). The draft must hold the bounds
// the decoder checks (Validate says where it does not).
std::string EncodeDraft(const Draft& draft);
// "L" + base64url of `bytes` and their check byte: the text of any byte
// string, for tests and the format's worked example.
std::string CodeOfBytes(std::vector<uint8_t> bytes);
// What the decoder would refuse in a draft (None: it encodes and decodes back).
CodeError Validate(const Draft& draft);
// From a fragment ("#L...", "L...", or a whole address with one).
CodeError DecodeDraft(std::string_view text, Draft* out);

}  // namespace tare::editor
