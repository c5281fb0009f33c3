// The reading of the music's score (docs/sound.md): every number checked
// against its range where it is read, and the score's size bounded, so that
// no file can make the composer or the synthesis outrun the music.

#include <cstring>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/audio/SynthParts.h"

namespace tare::synth {

namespace {

// Bounds of a score: each keeps the composer's and the synthesis's work per
// bar small whatever the file says.
constexpr size_t kScoreMaxChordTones = 8;
constexpr size_t kScoreMaxBars = 64;        // bars of one section
// Together with kScoreMaxBars this caps the whole form at 64 * 64 = 4096 bars, so the int sum in
// formBars cannot overflow.
constexpr size_t kScoreMaxForm = 64;        // appearances of sections in the form
constexpr size_t kScoreMaxNames = 64;       // chords, sections
constexpr size_t kScoreMaxLayers = 4;       // layers of one instrument
// The range runs from two octaves below the tonic to three above it, so a chord may be voiced
// outside the single octave that the scale is held to.
constexpr double kScoreLowestTone = -24.0;  // semitones from the key's tonic, chord tones
constexpr double kScoreHighestTone = 36.0;

// Shared by the bass and the drums, which differ only in the letters they pass as `allowed`. On a
// wrong letter *out already holds the refused text, so callers must stop on false.
bool ReadSteps(JsonReader& r, const std::string& path, const nlohmann::json& j, const char* allowed,
               std::string* out) {
  // The type test comes first because get<std::string>() throws on a value that is not a string.
  if (!j.is_string() || j.get<std::string>().size() != kSteps)
    return r.Fail(path, "expected 16 steps like \"x...o...x...o...\"");
  *out = j.get<std::string>();
  for (char c : *out)
    if (!std::strchr(allowed, c)) return r.Fail(path, std::string("steps are one of \"") + allowed + "\"");
  return true;
}

bool ReadDrums(JsonReader& s, Section* out) {
  // Rests go in before the early return, so each drum part has kSteps characters even when "drums"
  // is absent or names only some parts. The entries below kKick stay empty strings.
  for (int p = kKick; p < kParts; ++p) out->drums[p] = std::string(kSteps, '.');
  if (!s.Has("drums")) return true;
  if (!s.Get("drums").is_object()) return s.Fail(s.At("drums"), "expected {\"kick\": \"x...\", ...}");
  JsonReader d = s.Child("drums");
  for (const auto& [name, steps] : s.Get("drums").items()) {
    int part = -1;
    // The search starts at kKick, so a pitched part such as "bass" is refused here. The index
    // found serves as the Part value, so kPartNames and the enum must keep the same order.
    for (int p = kKick; p < kParts; ++p)
      if (name == kPartNames[p]) part = p;
    if (part < 0) return d.Fail(d.At(name), "expected kick, snare, hat or shaker");
    if (!ReadSteps(d, d.At(name), steps, "xo.", &out->drums[part])) return false;
  }
  return true;
}

bool ReadSection(JsonReader& sections, const std::string& name,
                 const std::map<std::string, std::vector<double>>& chords, Section* out) {
  if (!sections.Get(name.c_str()).is_object())
    return sections.Fail(sections.At(name), "expected {\"chords\": [...], \"bass\": \"x...\", ...}");
  // Child comes after the object check above, since a JsonReader reads the keys of an object.
  JsonReader s = sections.Child(name);
  if (!s.OnlyKeys({"chords", "bass", "drums", "lead", "bell"}) ||
      !s.List("chords", 1, kScoreMaxBars, "chord names, one per bar"))
    return false;
  const nlohmann::json& list = s.Get("chords");
  for (size_t i = 0; i < list.size(); ++i) {
    // An entry that is not a string is mapped to end() as well, so a wrong type and an unknown
    // name share the one failure below.
    const auto found = list[i].is_string() ? chords.find(list[i].get<std::string>()) : chords.end();
    if (found == chords.end())
      return s.Fail(s.At("chords") + "/" + std::to_string(i), "not a chord of the score's \"chords\"");
    // The tones are copied, so the section does not depend on the chord map, which is a local of
    // ReadScore. A list of 8 names gives 8 entries, one per bar.
    out->chords.push_back(found->second);
  }
  out->bass = std::string(kSteps, '.');
  if (s.Has("bass") && !ReadSteps(s, s.At("bass"), s.Get("bass"), "xfo.", &out->bass)) return false;
  // The && chain stops at the first problem, which keeps its message. An absent "lead" or "bell"
  // leaves the section's 0.0.
  return ReadDrums(s, out) && s.Number("lead", 0.0, 1.0, &out->lead) &&
         s.Number("bell", 0.0, 1.0, &out->bell);
}

bool ReadScale(JsonReader& r, Score* s) {
  if (!r.List("scale", 1, 12, "semitones above the key's tonic, rising, like [0, 2, 4, 5, 7, 9, 11]"))
    return false;
  const nlohmann::json& list = r.Get("scale");
  for (size_t i = 0; i < list.size(); ++i) {
    double v = 0.0;
    const std::string path = r.At("scale") + "/" + std::to_string(i);
    // The upper limit of 11.99 keeps each step below the octave at 12, so the scale stays within
    // one octave.
    if (!r.NumberAt(list[i], path, 0.0, 11.99, &v)) return false;
    // Steps must rise strictly: [0, 4, 4] fails at /scale/2, since 4 <= 4. The empty test guards
    // back() for the first step.
    if (!s->scale.empty() && v <= s->scale.back())
      return r.Fail(path, "expected a step above the one before");
    s->scale.push_back(v);
  }
  return true;
}

bool ReadChords(JsonReader& r, std::map<std::string, std::vector<double>>* chords) {
  if (!r.Map("chords", 1, kScoreMaxNames, "chords like {\"I\": [0, 4, 7]}: tones above the tonic"))
    return false;
  JsonReader c = r.Child("chords");
  for (const auto& [name, tones] : r.Get("chords").items()) {
    // Refusing an empty list means each chord in the map has at least one tone.
    if (!tones.is_array() || tones.empty() || tones.size() > kScoreMaxChordTones)
      return c.Fail(c.At(name),
                    "expected a list of 1 to " + std::to_string(kScoreMaxChordTones) + " semitones");
    for (size_t i = 0; i < tones.size(); ++i) {
      double v = 0.0;
      if (!c.NumberAt(tones[i], c.At(name) + "/" + std::to_string(i), kScoreLowestTone, kScoreHighestTone,
                      &v))
        return false;
      (*chords)[name].push_back(v);
    }
  }
  return true;
}

// Needs the chords already read. Sections are read by walking the form, so one that the form does
// not name is never checked beyond being counted, and one named twice is read twice into separate
// entries.
bool ReadForm(JsonReader& r, const std::map<std::string, std::vector<double>>& chords, Score* s) {
  if (!r.Map("sections", 1, kScoreMaxNames, "sections like {\"A\": {...}}") ||
      !r.List("form", 1, kScoreMaxForm, "section names in playing order, like [\"A\", \"A\", \"B\"]"))
    return false;
  JsonReader sections = r.Child("sections");
  const nlohmann::json& form = r.Get("form");
  for (size_t i = 0; i < form.size(); ++i) {
    if (!form[i].is_string() || !r.Get("sections").contains(form[i].get<std::string>()))
      return r.Fail(r.At("form") + "/" + std::to_string(i), "not a section of \"sections\"");
    Section section;
    section.name = form[i].get<std::string>();
    if (!ReadSection(sections, section.name, chords, &section)) return false;
    // Must precede the move below, which empties section.chords. With A of 4 bars and B of 8, the
    // form A, A, B gives 4 + 4 + 8 = 16.
    s->formBars += static_cast<int>(section.chords.size());
    s->sections.push_back(std::move(section));
  }
  return true;
}

// An instrument's layers play the score's notes: what places or repeats the
// notes of a cue has no say here.
bool ReadInstruments(JsonReader& r, Score* s) {
  if (!r.Map("instruments", 1, kParts, "instruments like {\"pad\": layer or [layers]}")) return false;
  JsonReader in = r.Child("instruments");
  for (const auto& [name, layers] : r.Get("instruments").items()) {
    int part = -1;
    for (int p = 0; p < kParts; ++p)
      if (name == kPartNames[p]) part = p;
    if (part < 0) return in.Fail(in.At(name), "expected pad, bass, lead, bell, kick, snare, hat or shaker");
    // A lone layer is wrapped into a list of one, so the loop below handles both spellings.
    const nlohmann::json list = layers.is_array() ? layers : nlohmann::json::array({layers});
    if (list.empty() || list.size() > kScoreMaxLayers)
      return in.Fail(in.At(name), "expected a layer or a list of 1 to " + std::to_string(kScoreMaxLayers));
    for (size_t i = 0; i < list.size(); ++i) {
      // The index joins the path only if the file wrote a list, so that the pointer in a message
      // matches the file: /instruments/pad/0 or /instruments/pad.
      const std::string path = layers.is_array() ? in.At(name) + "/" + std::to_string(i) : in.At(name);
      // ReadLayer accepts these keys for cues, so they have to be refused before it runs. An entry
      // that is not an object passes through to ReadLayer, which reports it.
      for (const char* key : {"start", "repeat", "notes", "every", "jitter", "grains"})
        if (list[i].is_object() && list[i].contains(key))
          return in.Fail(path + "/" + key, "an instrument plays the score's notes; drop this field");
      // A fresh Layer for each entry matters: ReadLayer keeps defaults for absent fields and
      // appends to the filters.
      Layer l;
      if (!ReadLayer(list[i], path, &l, in.error())) return false;
      s->instruments[part].push_back(l);
    }
  }
  return true;
}

bool ReadEcho(JsonReader& r, Score* s) {
  if (!r.Has("echo")) return true;
  if (!r.Get("echo").is_object())
    return r.Fail(r.At("echo"),
                  "expected {\"beats\": 0.75, \"feedback\": 0.3, \"mix\": 0.3, \"parts\": [...]}");
  JsonReader e = r.Child("echo");
  // Feedback stops at 0.9, under the 1.0 at which a feedback loop no longer dies away.
  if (!e.OnlyKeys({"beats", "feedback", "mix", "parts"}) || !e.Number("beats", 0.05, 4.0, &s->echoBeats) ||
      !e.Number("feedback", 0.0, 0.9, &s->echoFeedback) || !e.Number("mix", 0.0, 1.0, &s->echoMix))
    return false;
  if (!e.Has("parts")) return true;
  // An empty list is allowed and leaves echoParts as an absent one does. Repeated names are not
  // merged, and each counts towards the limit of kParts.
  if (!e.List("parts", 0, kParts, "part names")) return false;
  const nlohmann::json& parts = e.Get("parts");
  for (size_t i = 0; i < parts.size(); ++i) {
    int part = -1;
    for (int k = 0; k < kParts; ++k)
      if (parts[i].is_string() && parts[i].get<std::string>() == kPartNames[k]) part = k;
    if (part < 0)
      return e.Fail(e.At("parts") + "/" + std::to_string(i),
                    "expected pad, bass, lead, bell, kick, snare, hat or shaker");
    s->echoParts.push_back(part);
  }
  return true;
}

bool ReadMaster(JsonReader& r, Score* s) {
  if (!r.Has("master")) return true;
  if (!r.Get("master").is_object())
    return r.Fail(r.At("master"), "expected {\"gain\": dB, \"ceiling\": dBFS, \"release\": seconds}");
  JsonReader m = r.Child("master");
  // Set before the reading, as an absent "ceiling" keeps the value: even an empty "master" object
  // turns the limiter on at -1 dBFS. The range ends at -0.1, so a file cannot give the 0 that
  // means no limiter.
  s->masterCeiling = -1.0;
  return m.OnlyKeys({"gain", "ceiling", "release"}) && m.Number("gain", 0.0, 24.0, &s->masterGain) &&
         m.Number("ceiling", -24.0, -0.1, &s->masterCeiling) &&
         m.Number("release", 0.01, 2.0, &s->masterRelease);
}

}  // namespace

// Expects a newly made Score: the readers append to its lists and add to formBars, so a reused one
// would mix two scores. On false it may be partly filled.
bool ReadScore(const nlohmann::json& j, Score* s, std::string* error) {
  JsonReader r(j, "", error);
  if (!j.is_object()) return r.Fail("", "expected a score object");
  if (!r.OnlyKeys({"tempo", "seed", "volume", "scale", "chords", "sections", "form", "instruments", "echo",
                   "master"}))
    return false;
  // Whole writes a double, so the seed passes through one. Whole numbers up to 1e9 are exact in a
  // double, and the cast below loses nothing.
  double seed = 1.0;
  if (!r.Number("tempo", 30.0, 240.0, &s->tempo) || !r.Whole("seed", 0.0, 1e9, &seed) ||
      !r.Number("volume", 0.0, 1.0, &s->volume))
    return false;
  s->seed = static_cast<uint64_t>(seed);
  std::map<std::string, std::vector<double>> chords;
  // ReadChords has to run before ReadForm, which looks up each bar's chord in the map. The first
  // reader to fail ends the chain.
  return ReadScale(r, s) && ReadChords(r, &chords) && ReadForm(r, chords, s) && ReadInstruments(r, s) &&
         ReadMaster(r, s) && ReadEcho(r, s);
}

}  // namespace tare::synth
