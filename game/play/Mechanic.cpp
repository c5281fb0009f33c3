/*
 * Catalogues the game's mechanics and tells which one a held prop would perform on a partner. One
 * table describes each mechanic and is indexed by the enum's value; the other pairs a held class
 * with a partner's object name and gives the mechanic. MechanicOf first asks the prop whether it
 * has an interaction at all, then reads the pair table, where a row with a state condition can
 * replace the plain row before it. The tables are constant and nothing here changes a prop, so the
 * lookups can be repeated freely.
 */
#include "game/play/Mechanic.h"

#include <string>

#include "game/core/DataManager.h"
#include "game/props/fire_tools/Wood.h"

namespace tare {

namespace {

using M = Mechanic;
using D = DataManager;

// In the order of the enum; the rules name the fixed amounts of the code and
// leave the authored ones to the level.
const std::vector<MechanicInfo> kMechanicList = {
    {M::Scale, "scale", "scale",
     "a prop onto the scale or off it: the scale shows the sum, exactly the target wins, more breaks it"},
    {M::Pour, "pour", "pour",
     "a vessel pours its amount into another, no more than the receiver holds or the pourer has above its "
     "minimum"},
    {M::SetConcrete, "set-concrete", "pour",
     "a glass over the grey concrete sets it into a block; a glass above its minimum loses its whole amount"},
    {M::SoakPour, "soak-pour", "soak",
     "a glass pours into the sponge, which keeps the water and gets heavier"},
    {M::Wipe, "wipe", "soak", "the sponge wipes the puddle up and gains its water; the puddle is gone"},
    {M::Squeeze, "squeeze", "squeeze",
     "the wet sponge is squeezed into a glass: its water moves within both bounds"},
    {M::DryFan, "dry-fan", "dry", "the sponge at the fan loses its amount while it holds water"},
    {M::DryBurner, "dry-burner", "dry", "the sponge on the burner loses its amount while it holds water"},
    {M::DryFlame, "dry-flame", "dry",
     "the flamethrower dries the wet sponge: both lose their amounts; a dry sponge sends it back"},
    {M::Boil, "boil", "boil", "a glass on the burner boils its amount away while it is above its minimum"},
    {M::BoilPan, "boil-pan", "boil",
     "the pan of salt water boils dry on the burner to a fixed weight, washing out any salt it held"},
    {M::SaltPile, "salt-pile", "salt",
     "salt poured onto the pile leaves the bag and weighs nothing any more"},
    {M::SaltPan, "salt-pan", "salt",
     "salt poured into the boiled-dry pan moves from the bag into it; a pan with water takes none"},
    {M::MeltIce, "melt-ice", "melt", "ice on the burner melts into a glass of water of its own weight"},
    {M::MeltIceCream, "melt-ice-cream", "melt", "ice cream on the burner melts a step and loses its amount"},
    {M::MeltWax, "melt-wax", "melt",
     "the flamethrower melts the candle a step: both lose their amounts; an empty flamethrower does nothing"},
    {M::MeltGold, "melt-gold", "melt",
     "the flamethrower melts the gold dust into an ingot of its own weight and loses its amount"},
    {M::MeltOre, "melt-ore", "melt",
     "the flamethrower melts the treated ore into an ingot of its own weight, for no fuel"},
    {M::MeltIceSurface, "melt-ice-surface", "melt",
     "the flamethrower melts the frozen surface into a puddle and loses its amount"},
    {M::CharLog, "char-log", "char", "the flamethrower chars the whole log into charcoal, 8 lighter"},
    {M::CharHalf, "char-half", "char", "the flamethrower chars a half log into charcoal, 5 lighter"},
    {M::Drill, "drill", "drill",
     "the stick drills the unlit wood: both lose 2, the wood 10 more, and the wood burns for 5 s"},
    {M::CatchFire, "catch-fire", "drill",
     "the stick laid on the burning wood catches fire: it loses 8 and burns out in 2 s"},
    {M::Dissolve, "dissolve", "dissolve", "acid over the ore turns it into treated ore of its own weight"},
    {M::CutCoconut, "cut-coconut", "cut",
     "the knife cuts the coconut into its pieces, each of its own weight; the knife is used up"},
    {M::CutWatermelon, "cut-watermelon", "cut",
     "the knife cuts the whole watermelon into halves of their own weights; the knife is used up"},
    {M::CutHalf, "cut-half", "cut",
     "the knife cuts a watermelon half into quarters of their own weights; the knife is used up"},
    {M::Chop, "chop", "chop", "the axe splits the whole log into halves of their own weights"},
    {M::Forge, "forge", "grind", "the iron ground on the stone becomes a fruit knife of its own weight"},
    {M::Sharpen, "sharpen", "grind", "the fruit knife ground on the stone loses its amount"},
    {M::File, "file", "file", "the file shapes the plank into a baseball bat of its own weight"},
    {M::FitHilt, "fit-hilt", "fit",
     "the whole log fitted to the fruit knife (either onto the other) becomes its hilt: the knife gains 40"},
};

// Every dispatch entry of every class, by the held prop's class.
const std::vector<MechanicEntry> kMechanicEntries = {
    {"Water", D::name_WaterMid, M::Pour},
    {"Water", D::name_WaterSmall, M::Pour},
    {"Water", D::name_CocoHalf, M::Pour},
    {"Water", D::name_ConcreteGrey, M::SetConcrete},
    {"Water", D::name_Sponge, M::SoakPour},
    {"Water", D::name_AlcoholBurner, M::Boil},
    {"WaterMid", D::name_Water, M::Pour},
    {"WaterMid", D::name_WaterSmall, M::Pour},
    {"WaterMid", D::name_AlcoholBurner, M::Boil},
    {"WaterSmall", D::name_Water, M::Pour},
    {"WaterSmall", D::name_WaterMid, M::Pour},
    {"CocoHalf", D::name_CocoHalf, M::Pour},
    {"CocoHalf", D::name_GlassCoconutJuice, M::Pour},
    {"RedWine", D::name_RedWineGlass, M::Pour},
    {"Sponge", D::name_Waterlogging, M::Wipe},
    {"Sponge", D::name_Water, M::Squeeze},
    {"Sponge", D::name_ElectricFan, M::DryFan},
    {"Sponge", D::name_AlcoholBurner, M::DryBurner},
    {"Flamethrower", D::name_Sponge, M::DryFlame},
    {"IronPan", D::name_AlcoholBurner, M::BoilPan},
    {"SaltBag", D::name_SaltPile, M::SaltPile},
    {"SaltBag", D::name_IronPan, M::SaltPan},
    {"Ice", D::name_AlcoholBurner, M::MeltIce},
    {"IceCream", D::name_AlcoholBurner, M::MeltIceCream},
    {"Flamethrower", D::name_Candle, M::MeltWax},
    {"Flamethrower", D::name_GoldDust, M::MeltGold},
    {"Flamethrower", D::name_GoldmineAfter, M::MeltOre},
    {"Flamethrower", D::name_IceSurface, M::MeltIceSurface},
    {"Flamethrower", D::name_WoodEntirety, M::CharLog},
    {"Flamethrower", D::name_WoodHalf, M::CharHalf},
    {"Stick", D::name_Wood, M::Drill},
    {"Stick", D::name_Wood, M::CatchFire, "the wood burns"},
    {"Acid", D::name_GoldmineBefore, M::Dissolve},
    {"Knife", D::name_Coco, M::CutCoconut},
    {"Knife", D::name_Watermelon, M::CutWatermelon},
    {"Knife", D::name_WatermelonHalf, M::CutHalf},
    {"Axe", D::name_WoodEntirety, M::Chop},
    {"Iron", D::name_KnifeStone, M::Forge},
    {"FruitKnife", D::name_KnifeStone, M::Sharpen},
    {"Files", D::name_Plank, M::File},
    {"FruitKnife", D::name_WoodEntirety, M::FitHilt},
    {"Wood_Entirety", D::name_FruitKnife, M::FitHilt},
};

// The state that picks a row with a `when` over the plain row of its pair.
bool MechanicStateHolds(const MechanicEntry& entry, const Object& partner) {
  // The condition is chosen by mechanic; the row's `when` text is only a description and is not
  // evaluated. CatchFire needs the partner's wood to be burning.
  if (entry.mechanic == M::CatchFire) {
    const Wood* wood = partner.Get<Wood>();
    // A partner without a Wood component counts as not burning, which leaves the plain Drill row
    // in force.
    return wood && wood->isFire;
  }
  // A new row with a `when` never matches until its mechanic gets a test above.
  return false;
}

}  // namespace

// The order is part of the contract: Describe uses an enum value as the index here, so a new
// mechanic needs its row at the same position as its enumerator.
const std::vector<MechanicInfo>& Mechanics() {
  return kMechanicList;
}

const MechanicInfo& Describe(Mechanic m) {
  const size_t i = static_cast<size_t>(m);
  // A value outside the list, a negative one included since the cast makes it huge, yields the
  // first row, Scale, rather than reading past the end. A missing row would therefore show up as
  // "scale" and not as an error.
  return i < kMechanicList.size() ? kMechanicList[i] : kMechanicList.front();
}

// Gives the short name that MechanicFromName reads back, so the names must stay unique; an
// out-of-range value gives the name of the first row.
const char* MechanicName(Mechanic m) {
  return Describe(m).name;
}

// Compares the whole name, case included: "dry-fan" is found, while "dry", which is only a group
// shared by several rows, is not. On false `*out` is left as it was, so the caller must not read
// it unless it was set beforehand.
bool MechanicFromName(std::string_view name, Mechanic* out) {
  for (const MechanicInfo& info : kMechanicList)
    if (name == info.name) {
      *out = info.mechanic;
      return true;
    }
  return false;
}

// Scale has no row here, because it is not a pairing of two props; code that walks these entries
// will not meet it, though Mechanics() lists it.
const std::vector<MechanicEntry>& MechanicEntries() {
  return kMechanicEntries;
}

// Predicts the mechanic without performing it. The direction matters: the held prop is matched by
// class and the partner by object name, so a pair that works both ways needs two rows, as FitHilt
// has for the fruit knife and the whole log.
std::optional<Mechanic> MechanicOf(const Prop& held, const Object& partner) {
  // The prop's own dispatch has the first word: a row in the table cannot produce a mechanic for a
  // pair the held prop does not handle.
  if (!held.InteractionWith(partner.name)) return std::nullopt;
  std::optional<Mechanic> found;
  for (const MechanicEntry& e : kMechanicEntries) {
    // Wrapping the type name in a string_view makes this compare the text and not pointers.
    if (partner.name != e.partner || std::string_view(held.TypeName()) != e.held) continue;
    // The scan goes on after a match, so the last row that holds wins and a conditional row must
    // stand after its plain one. For a stick at wood, Drill is found first; if the wood burns,
    // CatchFire then replaces it, otherwise Drill stays. Swapping the two rows would make Drill
    // win every time.
    if (!*e.when || MechanicStateHolds(e, partner)) found = e.mechanic;
  }
  // Still empty when the prop handles the partner but no row names the pair, so callers must allow
  // for no mechanic even where an interaction exists.
  return found;
}

}  // namespace tare
