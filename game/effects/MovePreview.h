#pragma once
// What a move would do, shown before it is made: while a prop is held, every
// partner that glows for it says beside its badge what the drop would do to
// it ("+50", "−12", "→150G+150G" for what it would turn into, "±0" for a
// move that changes nothing), and the held prop says the same for the partner
// nearest the finger (the brightest glow). The outcomes come from playing
// each move on a copy of the level as it stands, in a search world of its
// own with the game's own rules: one partner a frame, from the pick-up, so a
// frame never waits for all of them. Drawn only: the labels are UI under the
// badges, read by nothing of the game.

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/UI.h"
#include "game/effects/PartnerHighlight.h"
#include "game/play/Prop.h"

namespace tare::solver {
class Sandbox;
}

namespace tare {

class Map;

class MovePreview : public Component {
  TARE_COMPONENT(MovePreview)
  Ref<PartnerHighlight> highlight;  // whose focus is the partner under the finger
  Color gain{0.12f, 0.56f, 0.24f, 1.f};
  Color loss{0.84f, 0.2f, 0.16f, 1.f};
  Color same{0.36f, 0.36f, 0.42f, 1.f};
  Color back{1.f, 1.f, 1.f, 0.9f};
  float fontSize = 34.f;      // badge units
  float fadeSeconds = 0.15f;  // a label eases in and out

  void Declare(Fields& f) override;
  void OnLateFrame() override;
  void OnDisable() override;

  // What one move would do, by prop of the level in play: the text beside
  // each badge it changes.
  struct Effect {
    bool played = false;  // false: refused, stuck or nothing to play
    std::vector<std::pair<Ref<Prop>, std::string>> texts;
  };
  // Plays `held` onto `partner` on a copy of `level` (the level in play) and
  // reads what changed. The level itself is only copied.
  static Effect Of(solver::Sandbox& sandbox, Object& level, Prop& held, Object& partner);

  // A prop as the player sees it: its weight, and whether its badge shows.
  struct Seen {
    Ref<Prop> prop;
    int32_t weight = 0;
    bool badge = false;
  };
  // Every prop of `level`, in tree order.
  static std::vector<Seen> Look(Object& level);
  // The texts a move's outcome gives, by index into the props: `before` and
  // `after` are the same props, `held` and `partner` the move's.
  static std::vector<std::pair<size_t, std::string>> Read(World& world, const std::vector<Seen>& before,
                                                          const std::vector<Seen>& after, size_t held,
                                                          size_t partner);

  // The text beside `prop`'s badge now, "" when none (for tests).
  std::string TextFor(const Prop& prop) const;
  // Partners whose outcome is known for the prop held now.
  size_t known() const { return _known.size(); }

 private:
  struct Known {
    ObjRef partner;
    Effect effect;
  };
  struct Label {
    Ref<Prop> prop;
    ObjRef root;
    Ref<Image> image;
    Ref<Text> text;
    std::string wanted;  // what it should say ("" fades it out)
    float level = 0.f;   // its opacity now
    bool right = true;   // beside the badge's right end
  };
  void Reset();
  void Learn(const std::vector<Object*>& partners);
  void Want(std::vector<std::pair<Prop*, std::string>>& wants, Prop* prop, const std::string& text) const;
  Label& LabelOf(Prop& prop);
  void Draw(Label& label);
  // The search world the moves are played in, made on first use; a copy of
  // the component starts without one.
  struct SandboxSlot {
    SandboxSlot();
    SandboxSlot(const SandboxSlot&);
    SandboxSlot& operator=(const SandboxSlot&) { return *this; }
    ~SandboxSlot();
    std::unique_ptr<solver::Sandbox> sandbox;
  };
  SandboxSlot _sandbox;
  Ref<Prop> _held;
  Ref<Map> _level;
  std::string _key;  // the level's state the outcomes were played from
  std::vector<Known> _known;
  std::vector<Label> _labels;
};

}  // namespace tare
