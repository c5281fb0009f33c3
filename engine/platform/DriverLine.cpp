// The driver's line parser: words, quotes, numbers and argument counts are
// checked here, before anything touches the game, so that every line gets
// one answer and a fuzzer can drive the parser alone.

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/platform/Platform.h"

namespace tare {

namespace {

constexpr double kMaxFrames = 1e7;
constexpr double kMaxWaitSeconds = 1e5;
constexpr double kMaxDragSeconds = 60;
// Far beyond any screen, small enough that every coordinate stays finite and
// exact as a float; the input clamps what lies outside the screen.
constexpr double kMaxCoordinate = 1e5;

std::string Hex(unsigned char c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", c);
  return buf;
}

// Length of the UTF-8 sequence at s[i], or 0 when it is not one (overlong
// forms, surrogates and code points past U+10FFFF included).
size_t Utf8Length(const std::string& s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) return 1;
  size_t n = 0;
  unsigned lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  if (b(i + 1) < lo || b(i + 1) > hi) return 0;
  for (size_t k = 2; k < n; ++k)
    if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
  return n;
}

// Text that a JSON answer can carry: UTF-8 without control characters (a NUL
// would also cut a file name short).
bool CheckText(const std::string& line, std::string* error) {
  for (size_t i = 0; i < line.size();) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    const size_t n = Utf8Length(line, i);
    if (n == 0) {
      *error = "the line is not valid UTF-8 (byte " + Hex(c) + " at offset " + std::to_string(i) +
               "); send commands as UTF-8 text";
      return false;
    }
    if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F) {
      *error = "the line holds the control character " + Hex(c) + " at offset " + std::to_string(i);
      return false;
    }
    i += n;
  }
  return true;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Words split at white space; a word in double quotes may hold spaces, with
// \" and \\ for a quote and a backslash.
bool SplitWords(const std::string& line, std::vector<std::string>* out, std::string* error) {
  size_t i = 0;
  while (true) {
    while (i < line.size() && IsSpace(line[i])) ++i;
    if (i == line.size()) return true;
    std::string word;
    if (line[i] != '"') {
      while (i < line.size() && !IsSpace(line[i])) {
        if (line[i] == '"') {
          *error = "a double quote may only open a word (offset " + std::to_string(i) + ")";
          return false;
        }
        word += line[i++];
      }
      out->push_back(std::move(word));
      continue;
    }
    const size_t open = i++;
    while (true) {
      if (i == line.size()) {
        *error = "the double quote at offset " + std::to_string(open) + " is never closed";
        return false;
      }
      const char c = line[i++];
      if (c == '"') break;
      if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
        word += line[i++];
        continue;
      }
      word += c;
    }
    if (i < line.size() && !IsSpace(line[i])) {
      *error = "a quoted word must end at white space (offset " + std::to_string(i) + ")";
      return false;
    }
    out->push_back(std::move(word));
  }
}

// A plain decimal number: an optional sign, digits with an optional
// fraction, an optional exponent. No hexadecimal, no "inf" or "nan".
bool ParseDecimal(const std::string& s, double* out) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    size_t exp = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp;
    if (exp == 0) return false;
  }
  if (i != s.size()) return false;
  *out = std::strtod(s.c_str(), nullptr);
  return std::isfinite(*out);
}

bool InRange(const std::string& s, double lo, double hi, double* out) {
  return ParseDecimal(s, out) && *out >= lo && *out <= hi;
}

std::string Plural(size_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// Refuses a line with more words than the command takes.
bool AtMost(const std::vector<std::string>& w, size_t args, const std::string& usage, std::string* error) {
  if (w.size() - 1 <= args) return true;
  *error = "'" + w[0] + "' takes at most " + Plural(args, "argument") + " (" + usage + "), got " +
           std::to_string(w.size() - 1) + "; quote a name that holds spaces, like \"Main Camera\"";
  return false;
}

bool ParseArgs(const std::vector<std::string>& w, DriverCommand* c, std::string* error) {
  const std::string& cmd = w[0];
  double v = 0;
  if (cmd == "step") {
    if (!AtMost(w, 1, "step N", error)) return false;
    c->frames = 1;
    if (w.size() == 1) return true;
    const bool whole = w[1].find_first_not_of("0123456789") == std::string::npos;
    if (!whole || !InRange(w[1], 0, kMaxFrames, &v)) {
      *error = "step wants a whole number of frames from 0 to 10000000, like step 10";
      return false;
    }
    c->frames = static_cast<int>(v);
    return true;
  }
  if (cmd == "wait") {
    if (!AtMost(w, 1, "wait SECONDS", error)) return false;
    if (w.size() < 2 || !InRange(w[1], 0, kMaxWaitSeconds, &c->seconds)) {
      *error = "wait wants seconds from 0 to 100000, like wait 1.5";
      return false;
    }
    return true;
  }
  if (cmd == "press" || cmd == "move") {
    if (!AtMost(w, 2, cmd + " X Y", error)) return false;
    double x = 0, y = 0;
    if (w.size() < 3 || !InRange(w[1], -kMaxCoordinate, kMaxCoordinate, &x) ||
        !InRange(w[2], -kMaxCoordinate, kMaxCoordinate, &y)) {
      *error = cmd + " wants X Y in pixels, decimal numbers from -100000 to 100000";
      return false;
    }
    c->point = Vec2(float(x), float(y));
    return true;
  }
  if (cmd == "drag") {
    if (!AtMost(w, 3, "drag FROM TO [SECONDS]", error)) return false;
    if (w.size() < 3) {
      *error = "drag wants FROM TO [SECONDS]";
      return false;
    }
    c->seconds = 0.3;
    if (w.size() > 3 && !InRange(w[3], 0, kMaxDragSeconds, &c->seconds)) {
      *error = "drag wants SECONDS between 0 and 60";
      return false;
    }
    c->words = {w[1], w[2]};
    return true;
  }
  if (cmd == "tap" || cmd == "inspect" || cmd == "screenshot") {
    const std::string what = cmd == "screenshot" ? "FILE" : "NAME";
    if (!AtMost(w, 1, cmd + " " + what, error)) return false;
    if (w.size() < 2 || w[1].empty()) {
      *error = cmd + " wants a " + what;
      return false;
    }
    c->words = {w[1]};
    return true;
  }
  if (cmd == "key") {
    if (!AtMost(w, 2, "key K down|up", error)) return false;
    if (w.size() < 3 || w[1].empty() || (w[2] != "down" && w[2] != "up")) {
      *error = "key wants K down|up";
      return false;
    }
    c->words = {w[1]};
    c->keyDown = w[2] == "down";
    return true;
  }
  if (cmd == "release" || cmd == "cancel" || cmd == "state" || cmd == "access" || cmd == "quit")
    return AtMost(w, 0, cmd, error);
  *error = "unknown command '" + cmd +
           "' (step, wait, press, move, release, cancel, drag, tap, inspect, key, state, access, screenshot, "
           "quit)";
  return false;
}

}  // namespace

bool ParseDriverLine(const std::string& line, DriverCommand* out, std::string* error) {
  *out = DriverCommand{};
  if (!CheckText(line, error)) return false;
  std::vector<std::string> words;
  if (!SplitWords(line, &words, error)) return false;
  if (words.empty()) {
    *error = "empty command";
    return false;
  }
  out->name = words[0];
  return ParseArgs(words, out, error);
}

}  // namespace tare
