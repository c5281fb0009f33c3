/*
 * Turns link text into the world's link level in two stages: decoding, then the solver's verdict
 * against a catalogue loaded on first use. Only a level that passes both replaces the one held; a
 * refusal leaves the earlier level and its code as they were.
 */
#include "game/editor/Links.h"

#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/platform/Services.h"

namespace tare::editor {

const Catalogue& Links::catalogue(World& world) {
  if (loaded_) return catalogue_;
  // Set before loading, so a failure is logged once and not retried: without a loader the
  // catalogue stays as it is.
  loaded_ = true;
  ContentLoader* loader = ContentLoader::Of(world);
  if (!loader) {
    LogError("links: no content loader lives for this world; no link can be opened");
    return catalogue_;
  }
  std::vector<std::string> errors;
  catalogue_ = Catalogue::Load(*loader, &errors);
  for (const std::string& e : errors) LogError(e + " (links leave that prop out)");
  return catalogue_;
}

LinkAnswer Links::Judge(World& world, std::string_view text) {
  LinkAnswer answer;
  Draft draft;
  answer.code = DecodeDraft(text, &draft);
  if (answer.code != CodeError::None) {
    answer.problem = Problem::Code;
    answer.detail = CodeErrorName(answer.code);
    answer.messageKey = LinkMessageKey(answer.problem, answer.code);
    return answer;
  }
  Verdict v = JudgeDraft(world, draft, catalogue(world));
  answer.problem = v.problem;
  answer.detail = v.detail;
  if (!v.playable()) {
    // A refused draft may still have built a template, which stays in the world until discarded
    // here.
    DiscardVerdictLevel(world, v);
    answer.messageKey = LinkMessageKey(v.problem, v.codeError);
    return answer;
  }
  // The earlier template goes only now that its successor has passed.
  if (Object* old = level_.get())
    if (ContentLoader* loader = ContentLoader::Of(world)) loader->DiscardTemplate(*old);
  level_ = v.level;
  levelCode_ = EncodeDraft(draft);
  answer.playable = true;
  return answer;
}

std::string Links::Address(World& world, const std::string& code) {
  const std::string& base = pageAddress_.empty() ? catalogue(world).address() : pageAddress_;
  // Any fragment is cut before the new one is added: "page#old" with code "abc" gives "page#abc".
  // Without a '#', find returns npos and substr keeps the whole address.
  return base.substr(0, base.find('#')) + "#" + code;
}

void Links::Share(World& world, const std::string& text) {
  lastShared_ = text;
  world.services().log().Record("link shared", {{"link", text}});
  if (sink_) sink_(text);
}

}  // namespace tare::editor
