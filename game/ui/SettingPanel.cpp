#include "game/ui/SettingPanel.h"

#include "game/ui/PanelLocal.h"

namespace tare {

namespace {

// Entry 1 when on, 0 when off; a missing entry leaves the sprite as it is.
void SetSprite(Image* image, const std::vector<std::string>& sprites, bool on) {
  const size_t index = on ? 1 : 0;
  if (image && index < sprites.size()) image->sprite = sprites[index];
}

Image* ButtonImage(const Ref<Button>& button) { return button ? button->object().Get<Image>() : nullptr; }

}  // namespace

void SettingPanel::Declare(Fields& f) {
  BasePanel::Declare(f);
  f("btn_Back", btn_Back);
  f("sprite_Switch", sprite_Switch);
  f("image_Music", image_Music);
  f("btn_MusicSwitch", btn_MusicSwitch);
  f("sprite_Music", sprite_Music);
  f("isPlayMusic", isPlayMusic);
  f("image_Vibrae", image_Vibrae);
  f("btn_VibrateSwitch", btn_VibrateSwitch);
  f("sprite_Virbate", sprite_Virbate);
  f("isPlayVirbate", isPlayVirbate);
}

// Binds the buttons, then flips each switch once from its authored value
// (both false by default, so both start on with their "on" sprites).
void SettingPanel::Init() {
  panel::Listen(btn_Back, this, &SettingPanel::Back);
  panel::Listen(btn_MusicSwitch, this, &SettingPanel::SwitchMusic);
  panel::Listen(btn_VibrateSwitch, this, &SettingPanel::SwitchVirbate);
  SwitchMusic();
  SwitchVirbate();
}

// The click sounds only when sound was on before the flip.
void SettingPanel::SwitchMusic() {
  panel::PlayClick(world());
  isPlayMusic = !isPlayMusic;
  SetSprite(image_Music.get(), sprite_Music, isPlayMusic);
  SetSprite(ButtonImage(btn_MusicSwitch), sprite_Switch, isPlayMusic);
}

void SettingPanel::SwitchVirbate() {
  panel::PlayClick(world());
  isPlayVirbate = !isPlayVirbate;
  SetSprite(image_Vibrae.get(), sprite_Virbate, isPlayVirbate);
  SetSprite(ButtonImage(btn_VibrateSwitch), sprite_Switch, isPlayVirbate);
}

void SettingPanel::Back() {
  panel::PlayClick(world());
  panel::ChangeTo(world(), &UIManager::startPanel);
}

}  // namespace tare
