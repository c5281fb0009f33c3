// Every game component class the content may name, by its class name.

#include "game/Game.h"
#include "game/access/AccessLook.h"
#include "game/access/AccessPanel.h"
#include "game/access/AccessTree.h"
#include "game/access/Announcer.h"
#include "game/access/FocusRing.h"
#include "game/access/KeyboardPlay.h"
#include "game/access/MoveCarrier.h"
#include "game/core/GameManager.h"
#include "game/core/Map.h"
#include "game/core/MapManager.h"
#include "game/core/OverManager.h"
#include "game/effects/BigScenery.h"
#include "game/effects/FPSPanel.h"
#include "game/effects/Screenshot.h"
#include "game/feedback/AudioManager.h"
#include "game/feedback/MusicPlayer.h"
#include "game/feedback/VibrateManager.h"
#include "game/play/CanvasWeight.h"
#include "game/play/ElectronicScale.h"
#include "game/play/PlayerOperation.h"
#include "game/play/Prop.h"
#include "game/ui/BasePanel.h"
#include "game/ui/HintView.h"
#include "game/ui/Language.h"
#include "game/ui/LanguageSwitch.h"
#include "game/ui/LoadingPanel.h"
#include "game/ui/MainPanel.h"
#include "game/ui/OverPanel.h"
#include "game/ui/ResultView.h"
#include "game/ui/GhostHand.h"
#include "game/ui/StarRating.h"
#include "game/ui/SettingPanel.h"
#include "game/ui/StartPanel.h"
#include "game/ui/Tutor.h"
#include "game/ui/UIManager.h"
#include "game/props/liquids/Acid.h"
#include "game/props/liquids/Goldmine_After.h"
#include "game/props/liquids/Goldmine_Before.h"
#include "game/props/liquids/Ice.h"
#include "game/props/liquids/IceCream.h"
#include "game/props/liquids/IronPan.h"
#include "game/props/liquids/SaltBag.h"
#include "game/effects/IceSurface.h"
#include "game/effects/BadgeFront.h"
#include "game/effects/BadgeSize.h"
#include "game/effects/CapacityGauge.h"
#include "game/effects/CaptionCard.h"
#include "game/effects/FireTimer.h"
#include "game/effects/MovePreview.h"
#include "game/effects/OutcomeJuice.h"
#include "game/effects/PartnerHighlight.h"
#include "game/effects/PromptFade.h"
#include "game/effects/ShowFade.h"
#include "game/effects/CutCover.h"
#include "game/effects/PropFeel.h"
#include "game/effects/ActionFrame.h"
#include "game/effects/Room.h"
#include "game/effects/RoomSet.h"
#include "game/editor/EditorEntry.h"
#include "game/editor/EditorPanel.h"
#include "game/editor/LinkNotice.h"
#include "game/modes/ChapterBook.h"
#include "game/modes/ChapterPanel.h"
#include "game/modes/DailyPanel.h"
#include "game/modes/ListDoneCard.h"
#include "game/modes/ModeMenu.h"
#include "game/effects/Liquid.h"
#include "game/effects/RotationSelf.h"
#include "game/effects/ScaleLcd.h"
#include "game/effects/UIColorGradient.h"
#include "game/effects/WaterFlow.h"
#include "game/effects/Waterlogging.h"
#include "game/props/liquids/CocoHalf.h"
#include "game/props/liquids/ConcreteBlock.h"
#include "game/props/liquids/ElectricFan.h"
#include "game/props/liquids/RedWine.h"
#include "game/props/liquids/RedWineGlass.h"
#include "game/props/liquids/Sponge.h"
#include "game/props/liquids/Water.h"
#include "game/props/liquids/WaterMid.h"
#include "game/props/liquids/WaterSmall.h"
#include "game/props/fire_tools/Axe.h"
#include "game/props/fire_tools/Candle.h"
#include "game/props/fire_tools/Flamethrower.h"
#include "game/props/fire_tools/Stick.h"
#include "game/props/fire_tools/Wood.h"
#include "game/props/fire_tools/Wood_Entirety.h"
#include "game/props/fire_tools/Wood_Half.h"
#include "game/props/fire_tools/BaseballBat.h"
#include "game/props/fire_tools/Files.h"
#include "game/props/fire_tools/FruitKnife.h"
#include "game/props/fire_tools/GoldIngot.h"
#include "game/props/fire_tools/Iron.h"
#include "game/props/fire_tools/KnifeStone.h"
#include "game/props/fire_tools/Plank.h"
#include "game/props/fruit/Coco.h"
#include "game/props/fruit/Fruits.h"
#include "game/props/fruit/Knife.h"
#include "game/props/fruit/Watermelon.h"
#include "game/props/fruit/WatermelonHalf.h"
#include "game/props/fruit/WatermelonQuarter.h"

namespace tare {

void RegisterGameComponents(ComponentRegistry& r) {
  // Managers.
  r.Add<GameManager>();
  r.Add<MapManager>();
  r.Add<Map>();
  r.Add<OverManager>();
  r.Add<UIManager>();
  r.Add<Language>();
  r.Add<LanguageSwitch>();
  r.Add<HintView>();
  r.Add<LinkNotice>();
  r.Add<EditorPanel>();
  r.Add<EditorEntry>();
  r.Add<AudioManager>();
  r.Add<MusicPlayer>();
  r.Add<VibrateManager>();
  // Panels.
  r.Add<BasePanel>();
  r.Add<BigSceneryPanel>();
  r.Add<LoadingPanel>();
  r.Add<StartPanel>();
  r.Add<SettingPanel>();
  r.Add<MainPanel>();
  r.Add<OverPanel>();
  r.Add<ResultView>();
  r.Add<StarRating>();
  r.Add<GhostHand>();
  r.Add<Tutor>();
  // Scenery.
  r.Add<BigScenery>();
  r.Add<Room>();
  r.Add<RoomSet>();
  // Props, scale and input.
  r.Add<Prop>();
  r.Add<PlayerOperation>();
  r.Add<ElectronicScale>();
  r.Add<CanvasWeight>();
  // Salt, pan, ice cream, ice, acid and ore.
  r.Add<SaltBag>();
  r.Add<IronPan>();
  r.Add<IceCream>();
  r.Add<Ice>();
  r.Add<Acid>();
  r.Add<Goldmine_Before>();
  r.Add<Goldmine_After>();
  // Effect components.
  r.Add<Liquid>();
  r.Add<WaterFlow>();
  r.Add<Waterlogging>();
  r.Add<IceSurface>();
  r.Add<RotationSelf>();
  r.Add<UIColorGradient>();
  r.Add<ScaleLcd>();
  // The presentation of touch and outcome (drawn only).
  r.Add<PropFeel>();
  r.Add<PartnerHighlight>();
  r.Add<OutcomeJuice>();
  r.Add<BadgeFront>();
  r.Add<BadgeSize>();
  r.Add<CapacityGauge>();
  r.Add<CaptionCard>();
  r.Add<FireTimer>();
  r.Add<MovePreview>();
  r.Add<ActionFrame>();
  r.Add<ChapterBook>();
  r.Add<ChapterPanel>();
  r.Add<DailyPanel>();
  r.Add<ListDoneCard>();
  r.Add<ModeMenu>();
  r.Add<PromptFade>();
  r.Add<ShowFade>();
  r.Add<CutCover>();
  // Water vessels, sponge and fan.
  r.Add<Water>();
  r.Add<WaterMid>();
  r.Add<WaterSmall>();
  r.Add<RedWine>();
  r.Add<RedWineGlass>();
  r.Add<CocoHalf>();
  r.Add<ConcreteBlock>();
  r.Add<Sponge>();
  r.Add<ElectricFan>();
  // Flamethrower, candle, stick, wood and axe.
  r.Add<Flamethrower>();
  r.Add<Candle>();
  r.Add<Stick>();
  r.Add<Wood>();
  r.Add<Axe>();
  r.Add<Wood_Entirety>();
  r.Add<Wood_Half>();
  // Knife stone, files and metal tools.
  r.Add<FruitKnife>();
  r.Add<Iron>();
  r.Add<Files>();
  r.Add<KnifeStone>();
  r.Add<Plank>();
  r.Add<BaseballBat>();
  r.Add<GoldIngot>();
  // Knife and fruit.
  r.Add<Knife>();
  r.Add<Coco>();
  r.Add<Watermelon>();
  r.Add<WatermelonHalf>();
  r.Add<WatermelonQuarter>();
  r.Add<Fruits>();
  // Playing without dragging, by keyboard and screen reader; the options' look.
  r.Add<MoveCarrier>();
  r.Add<KeyboardPlay>();
  r.Add<AccessTree>();
  r.Add<FocusRing>();
  r.Add<Announcer>();
  r.Add<AccessLook>();
  r.Add<AccessPanel>();
  r.Add<AccessSwitch>();
  r.Add<PanelLink>();
  r.Add<Screenshot>();
  r.Add<FPSPanel>();
}

}  // namespace tare
