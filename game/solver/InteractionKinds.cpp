/*
 * Labels a drag by looking up the held prop's class and the partner's object name in a fixed
 * table, read from the top until a row fits. Both strings must match exactly, case included. The
 * lookup is one-way, so a pair that can be dragged in either direction needs a row for each.
 */
#include "game/solver/InteractionKinds.h"

#include <cstring>

#include "game/core/DataManager.h"

namespace tare::solver {

namespace {

// The two keys are of different sorts: propClass is compared with the held prop's TypeName(),
// partner with the other object's name. Renaming an object in a level can therefore lose its label
// just as renaming a class can.
struct Entry {
  const char* propClass;
  const char* partner;
  const char* kind;
};

using D = DataManager;

// One row per entry of the props' dispatch tables.
const Entry kEntries[] = {
    {"Acid", D::name_GoldmineBefore, "dissolve"},
    {"Axe", D::name_WoodEntirety, "chop"},
    {"CocoHalf", D::name_CocoHalf, "pour"},
    {"CocoHalf", D::name_GlassCoconutJuice, "pour"},
    {"Files", D::name_Plank, "file"},
    {"Flamethrower", D::name_WoodEntirety, "burn"},
    {"Flamethrower", D::name_GoldmineAfter, "melt"},
    {"Flamethrower", D::name_GoldDust, "melt"},
    {"Flamethrower", D::name_Sponge, "dry"},
    {"Flamethrower", D::name_WoodHalf, "burn"},
    {"Flamethrower", D::name_IceSurface, "melt"},
    {"Flamethrower", D::name_Candle, "burn"},
    {"FruitKnife", D::name_KnifeStone, "grind"},
    {"FruitKnife", D::name_WoodEntirety, "fit"},
    {"Ice", D::name_AlcoholBurner, "melt"},
    {"IceCream", D::name_AlcoholBurner, "melt"},
    {"Iron", D::name_KnifeStone, "grind"},
    {"IronPan", D::name_AlcoholBurner, "boil"},
    {"Knife", D::name_Coco, "cut"},
    {"Knife", D::name_Watermelon, "cut"},
    {"Knife", D::name_WatermelonHalf, "cut"},
    {"RedWine", D::name_RedWineGlass, "pour"},
    {"SaltBag", D::name_SaltPile, "salt"},
    {"SaltBag", D::name_IronPan, "salt"},
    {"Sponge", D::name_Water, "squeeze"},
    {"Sponge", D::name_ElectricFan, "dry"},
    {"Sponge", D::name_AlcoholBurner, "dry"},
    {"Sponge", D::name_Waterlogging, "soak"},
    {"Stick", D::name_Wood, "burn"},
    {"Water", D::name_AlcoholBurner, "boil"},
    {"Water", D::name_Sponge, "pour"},
    {"Water", D::name_CocoHalf, "pour"},
    {"Water", D::name_WaterMid, "pour"},
    {"Water", D::name_WaterSmall, "pour"},
    {"Water", D::name_ConcreteGrey, "pour"},
    {"WaterMid", D::name_Water, "pour"},
    {"WaterMid", D::name_WaterSmall, "pour"},
    {"WaterMid", D::name_AlcoholBurner, "boil"},
    {"WaterSmall", D::name_Water, "pour"},
    {"WaterSmall", D::name_WaterMid, "pour"},
    {"Wood_Entirety", D::name_FruitKnife, "fit"},
};

}  // namespace

// Swapping the arguments can change the answer: a Sponge held over name_Water gives "squeeze", a
// Water held over name_Sponge gives "pour".
std::string InteractionKind(const Prop& held, const Object& partner) {
  for (const Entry& e : kEntries)
    if (std::strcmp(held.TypeName(), e.propClass) == 0 && partner.name == e.partner) return e.kind;
  // No row fits: the result is an empty string, not an error, so callers have to test for it.
  return {};
}

}  // namespace tare::solver
