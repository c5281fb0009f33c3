/*
 * Turns a draft into a short text and back. Encoding writes the numbers as varints, adds a check
 * byte and spells the bytes in base64 behind an "L". Decoding undoes these steps in reverse, and
 * each step refuses what the encoder would not have written; Validate then applies the rules that
 * span several numbers or props. The order of the fields in EncodeDraft must match DecodeBytes and
 * ReadProp, as the bytes carry no labels.
 */
#include "game/editor/LevelCode.h"

#include <algorithm>
#include <array>
#include <set>

namespace tare::editor {

namespace {

// A code holds cell numbers and no coordinates, so changing these figures moves the props of codes
// already made. The wide step from 13.7 to 17.5 is the gap between the front and back rows.
constexpr std::array<float, kGridRows> kCodeRowZ = {12.9f, 13.3f, 13.7f, 17.5f, 17.9f, 18.3f};
constexpr float kCodeFirstColumnX = 8.9f;
constexpr float kCodeColumnStep = 0.18f;
constexpr char kCodeAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Seeded with the length, so that bytes appended after a good check byte
// (which a plain CRC would pass) are caught too.
uint8_t Crc8(const std::vector<uint8_t>& bytes, size_t count) {
  uint8_t crc = uint8_t(count ^ 0xa5);
  for (size_t i = 0; i < count; ++i) {
    crc ^= bytes[i];
    // Takes the top bit first; when the bit shifted out is set, the polynomial is folded in, and
    // the cast drops the ninth bit.
    for (int b = 0; b < 8; ++b) crc = uint8_t((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
  }
  return crc;
}

// Writes seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xac
// 0x02. A negative number cast to unsigned would come out as a huge one, so the draft has to be
// within its bounds before.
void PutVarint(std::vector<uint8_t>& out, uint32_t v) {
  while (v >= 0x80) {
    out.push_back(uint8_t(0x80 | (v & 0x7f)));
    v >>= 7;
  }
  out.push_back(uint8_t(v));
}

std::string ToBase64(const std::vector<uint8_t>& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t n = uint32_t(bytes[i]) << 16 | (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) |
                       (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    // One byte left gives 2 characters, two give 3, and three or more give 4, so no padding is
    // needed.
    const size_t chars = std::min<size_t>(4, (bytes.size() - i) + 1);
    for (size_t c = 0; c < chars; ++c) out += kCodeAlphabet[(n >> (18 - 6 * c)) & 63];
  }
  return out;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

// Strict: the unpadded length base64 gives, and no stray bits in the last
// character, so that one byte string has one text.
bool FromBase64(std::string_view text, std::vector<uint8_t>* out) {
  // A single character left over holds 6 bits, too few for a byte.
  if (text.size() % 4 == 1) return false;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    const int v = Base64Value(c);
    if (v < 0) return false;
    acc = (acc << 6) | uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out->push_back(uint8_t(acc >> bits));
      // Drops the bits already written out, so the accumulator stays small and holds just the
      // unused tail at the end.
      acc &= (1u << bits) - 1;
    }
  }
  // "QQ" gives the byte 0x41 and a tail of zeros; "QR" gives the same byte with a tail of 1 and is
  // refused.
  return acc == 0;
}

// Reads the bytes of a draft in order, remembering the first problem.
class CodeReader {
 public:
  // The end given by DecodeBytes lies before the check byte, so a number that would run into it is
  // Truncated. The reader keeps a reference, so the bytes must outlive it.
  explicit CodeReader(const std::vector<uint8_t>& bytes, size_t end) : bytes_(bytes), end_(end) {}
  bool Number(uint32_t max, uint32_t* out) {
    uint32_t v = 0;
    // At most four bytes, enough for 268435455, which is above every bound asked for here; a
    // number that goes on past the fourth is OutOfRange.
    for (int shift = 0; shift < 28; shift += 7) {
      if (pos_ >= end_) return Fail(CodeError::Truncated);
      const uint8_t b = bytes_[pos_++];
      v |= uint32_t(b & 0x7f) << shift;
      if (!(b & 0x80)) {
        // 0x85 0x00 would also read as 5 and give one draft two texts. A lone zero byte is the
        // proper form of 0 and passes, as shift is still 0.
        if (b == 0 && shift > 0) return Fail(CodeError::OutOfRange);  // not the shortest form
        if (v > max) return Fail(CodeError::OutOfRange);
        *out = v;
        return true;
      }
    }
    return Fail(CodeError::OutOfRange);
  }
  bool Fail(CodeError e) {
    if (error_ == CodeError::None) error_ = e;
    return false;
  }
  bool atEnd() const { return pos_ == end_; }
  CodeError error() const { return error_; }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t end_, pos_ = 0;
  CodeError error_ = CodeError::None;
};

bool ReadProp(CodeReader& r, DraftProp* p) {
  uint32_t kind = 0, cell = 0, w = 0, lo = 0, hi = 0;
  // A kind of 0 gets through here and is refused by Validate.
  if (!r.Number(255, &kind) || !r.Number(kGridCells - 1, &cell) || !r.Number(kMaxWeight, &w) ||
      !r.Number(kMaxWeight, &lo) || !r.Number(kMaxWeight, &hi))
    return false;
  *p = {int(kind), int(cell), int32_t(w), int32_t(lo), int32_t(hi)};
  return true;
}

CodeError DecodeBytes(const std::vector<uint8_t>& bytes, Draft* out) {
  if (bytes.empty()) return CodeError::Truncated;
  // Checked before any number is read, so a changed text is reported as Damaged and not as
  // whatever its numbers happen to break.
  if (Crc8(bytes, bytes.size() - 1) != bytes.back()) return CodeError::Damaged;
  CodeReader r(bytes, bytes.size() - 1);
  uint32_t version = 0, count = 0, target = 0;
  if (!r.Number(255, &version)) return r.error();
  // Read before the other fields, because another version may lay them out differently.
  if (version != kCodeVersion)
    return version > kCodeVersion ? CodeError::NewerVersion : CodeError::OutOfRange;
  if (!r.Number(255, &count) || !r.Number(kMaxTarget, &target)) return r.error();
  // Must come before the resize, since the count read may be as high as 255.
  if (count > kMaxProps) return CodeError::TooManyProps;
  Draft d;
  d.target = int32_t(target);
  d.props.resize(count);
  for (DraftProp& p : d.props)
    if (!ReadProp(r, &p)) return r.error();
  if (!r.atEnd()) return CodeError::TrailingBytes;
  const CodeError e = Validate(d);
  // The caller's draft is written only on success; after an error it is as it was.
  if (e == CodeError::None) *out = std::move(d);
  return e;
}

}  // namespace

const char* CodeErrorName(CodeError e) {
  switch (e) {
    case CodeError::None:
      return "none";
    case CodeError::Empty:
      return "empty";
    case CodeError::TooLong:
      return "too long";
    case CodeError::NotALevel:
      return "not a level";
    case CodeError::BadBase64:
      return "bad base64";
    case CodeError::Damaged:
      return "damaged";
    case CodeError::NewerVersion:
      return "newer version";
    case CodeError::Truncated:
      return "truncated";
    case CodeError::TrailingBytes:
      return "trailing bytes";
    case CodeError::NoProps:
      return "no props";
    case CodeError::TooManyProps:
      return "too many props";
    case CodeError::OutOfRange:
      return "out of range";
    case CodeError::WrongBounds:
      return "wrong bounds";
    case CodeError::DuplicateProp:
      return "duplicate prop";
    case CodeError::CellTaken:
      return "cell taken";
  }
  return "?";
}

// The cell must be within the grid, as the row indexes the table unchecked. Cell 15 is column 2 of
// row 1: x is 8.9 + 2 * 0.18 = 9.26 and z is 13.3.
CellPlace PlaceOfCell(int cell) {
  const int column = cell % kGridColumns, row = cell / kGridColumns;
  return {kCodeFirstColumnX + kCodeColumnStep * float(column), kCodeRowZ[size_t(row)]};
}

int CellAt(int column, int row) {
  return row * kGridColumns + column;
}

// Returns the first problem met, in this order: the count, the target, then prop by prop. A weight
// within its min and max also proves that those two are in order.
CodeError Validate(const Draft& d) {
  if (d.props.empty()) return CodeError::NoProps;
  if (d.props.size() > kMaxProps) return CodeError::TooManyProps;
  if (d.target < 1 || d.target > kMaxTarget) return CodeError::OutOfRange;
  std::set<int> kinds, cells;
  for (const DraftProp& p : d.props) {
    if (p.kind < 1 || p.kind > 255 || p.cell < 0 || p.cell >= kGridCells) return CodeError::OutOfRange;
    for (int32_t v : {p.weight, p.minWeight, p.maxWeight})
      if (v < 0 || v > kMaxWeight) return CodeError::OutOfRange;
    if (p.weight < p.minWeight || p.weight > p.maxWeight) return CodeError::WrongBounds;
    if (!kinds.insert(p.kind).second) return CodeError::DuplicateProp;
    if (!cells.insert(p.cell).second) return CodeError::CellTaken;
  }
  return CodeError::None;
}

std::string CodeOfBytes(std::vector<uint8_t> bytes) {
  // The check byte is worked out before it is appended, so its seed and its sum cover the payload
  // alone.
  bytes.push_back(Crc8(bytes, bytes.size()));
  return "L" + ToBase64(bytes);
}

std::string EncodeDraft(const Draft& d) {
  std::vector<uint8_t> bytes;
  PutVarint(bytes, kCodeVersion);
  PutVarint(bytes, uint32_t(d.props.size()));
  PutVarint(bytes, uint32_t(d.target));
  for (const DraftProp& p : d.props)
    for (int32_t v : {p.kind, p.cell, p.weight, p.minWeight, p.maxWeight}) PutVarint(bytes, uint32_t(v));
  return CodeOfBytes(std::move(bytes));
}

CodeError DecodeDraft(std::string_view text, Draft* out) {
  // A whole address may have up to 1600 characters; the tighter limit applies once the fragment is
  // cut out.
  if (text.size() > kMaxLinkChars * 4) return CodeError::TooLong;  // an address, before its fragment is cut
  if (const size_t hash = text.find('#'); hash != std::string_view::npos) text = text.substr(hash + 1);
  if (text.empty()) return CodeError::Empty;
  // The 1 stands for the "#" that was cut off, so the text from "L" on has at most 399 characters.
  if (text.size() + 1 > kMaxLinkChars) return CodeError::TooLong;
  if (text[0] != 'L') return CodeError::NotALevel;
  std::vector<uint8_t> bytes;
  if (!FromBase64(text.substr(1), &bytes)) return CodeError::BadBase64;
  return DecodeBytes(bytes, out);
}

}  // namespace tare::editor
