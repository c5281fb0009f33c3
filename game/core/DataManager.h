/*
 * Gives the game's shared texts one named constant each, so that a text used from several places
 * is spelled once. The constants fall into families told apart by prefix: the tag, stored keys,
 * object names and cue names in the class, and the shader property names in a namespace of their
 * own. Nothing here holds state or needs setting up. The texts are the contract and the
 * identifiers are only handles to them.
 */
#pragma once
// The one table of the texts through which the game's parts meet: the prop
// tag, the stored keys, the scene-object names that interactions dispatch
// on and the audio cue names. Content must use exactly these texts.

namespace tare {

// These are plain character pointers, so == between two of them compares addresses; compare
// through a string type to match the text.
class DataManager {
 public:
  static constexpr const char* tag_Prop = "Prop";
  // MapManager keeps an index into its level list under this key. With 10 templates, a stored 9
  // advanced to the next level gives 10, past the end, so noJoinInCirc is stored instead. Changing
  // the text would leave an index saved under the old one unread.
  static constexpr const char* playerPrefabs_Map = "Map";
  static constexpr const char* playerPrefabs_Level = "Level";

  static constexpr const char* name_SaltPile = "SaltPile";
  static constexpr const char* name_AlcoholBurner = "AlcoholBurner";
  static constexpr const char* name_Sponge = "Sponge";
  // Several names begin with another whole name, as Water_Mid, Watermelon and Waterlogging do
  // here, so only a match of the full text tells them apart.
  static constexpr const char* name_Water = "Water";
  static constexpr const char* name_CocoHalf = "CocoHalf";
  // The identifier drops the underscore that the text keeps, so copy the text, not the identifier,
  // into content.
  static constexpr const char* name_GlassCoconutJuice = "Glass_CoconutJuice";
  static constexpr const char* name_Knife = "Knife";
  static constexpr const char* name_Coco = "Coco";
  static constexpr const char* name_ElectricFan = "ElectricFan";
  static constexpr const char* name_Watermelon = "Watermelon";
  static constexpr const char* name_WatermelonHalf = "WatermelonHalf";
  static constexpr const char* name_WaterMid = "Water_Mid";
  static constexpr const char* name_WaterSmall = "Water_Small";
  static constexpr const char* name_Ice = "Ice";
  static constexpr const char* name_RedWine = "RedWine";
  static constexpr const char* name_RedWineGlass = "RedWineGlass";
  static constexpr const char* name_Candle = "Candle";
  static constexpr const char* name_Flamethrower = "Flamethrower";
  static constexpr const char* name_Waterlogging = "Waterlogging";
  static constexpr const char* name_GoldIngot = "GoldIngot";
  static constexpr const char* name_GoldDust = "GoldDust";
  static constexpr const char* name_ConcreteGrey = "ConcreteGrey";
  static constexpr const char* name_GoldmineBefore = "Goldmine_Before";
  static constexpr const char* name_GoldmineAfter = "Goldmine_After";
  static constexpr const char* name_IronPan = "IronPan";
  static constexpr const char* name_WoodEntirety = "Wood_Entirety";
  static constexpr const char* name_KnifeStone = "KnifeStone";
  static constexpr const char* name_FruitKnife = "FruitKnife";
  static constexpr const char* name_Plank = "Plank";
  static constexpr const char* name_Charcoal = "Charcoal";
  static constexpr const char* name_WoodHalf = "WoodHalf";
  static constexpr const char* name_Wood = "Wood";
  static constexpr const char* name_IceSurface = "IceSurface";

  // Cue names are a separate family: some texts, such as Sponge and RedWine, are also object
  // names, and changing one constant leaves its twin as it was.
  static constexpr const char* audio_ElectronicScaleBroken = "ElectronicScale_Broken";
  static constexpr const char* audio_Flamethrower = "Flamethrower";
  static constexpr const char* audio_PourWater = "PourWater";
  static constexpr const char* audio_Wind = "Wind";
  static constexpr const char* audio_Blast = "Blast";
  static constexpr const char* audio_Number = "Number";
  static constexpr const char* audio_Win = "Win";
  static constexpr const char* audio_Fail = "Fail";
  static constexpr const char* audio_Salt = "Salt";
  static constexpr const char* audio_Acid = "Acid";
  static constexpr const char* audio_Sponge = "Sponge";
  static constexpr const char* audio_RubWater = "RubWater";
  static constexpr const char* audio_RedWine = "RedWine";
  static constexpr const char* audio_SteamWater = "SteamWater";
  static constexpr const char* audio_Cut = "Cut";
  static constexpr const char* audio_CutWood = "CutWood";
  static constexpr const char* audio_GrindKnife = "GrindKnife";
  static constexpr const char* audio_DrillWood = "DrillWood";
  static constexpr const char* audio_Ignite1 = "Ignite_1";
  static constexpr const char* audio_Ignite2 = "Ignite_2";
  static constexpr const char* audio_Button = "Button";
  static constexpr const char* audio_MakeBaseballBat = "MakeBaseballBat";
  static constexpr const char* audio_Fix = "Fix";
  static constexpr const char* audio_AlcoholBurner = "AlcoholBurner";
  static constexpr const char* audio_BoilWater = "BoilWater";
  static constexpr const char* audio_Compound = "Compound";
  static constexpr const char* audio_IceToWater = "IceToWater";

  // Every cue name above, in declaration order (the content checker and
  // the sound synthesis read it).
  static const char* const* AudioNames(int* count);
};

// Material float properties shared with the shaders.
namespace material {
// The texts differ in case and style, and must agree with the shaders letter for letter.
inline constexpr const char* kLiquidHigh = "_liquid_high";
inline constexpr const char* kHumidity = "_Humidity";
inline constexpr const char* kWobbleX = "_WobbleX";
inline constexpr const char* kWobbleZ = "_WobbleZ";
inline constexpr const char* kFreezeToLiquid = "_freeze_to_liquid";
inline constexpr const char* kHigh = "_high";
// The double n is part of the property's name; respelling it on this side alone would break the
// match.
inline constexpr const char* kIsBurnning = "_is_burnning";
inline constexpr const char* kIsWet = "_is_wet";
}  // namespace material

}  // namespace tare
