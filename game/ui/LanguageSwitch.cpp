/*
 * Steps the game through its languages on each tap and writes the current one's name on the
 * button, again whenever the component is enabled.
 */
#include "game/ui/LanguageSwitch.h"

#include "game/ui/Language.h"
#include "game/ui/PanelLocal.h"

namespace tare {

void LanguageSwitch::Declare(Fields& f) {
  Component::Declare(f);
  f("btn_Language", btn_Language);
  f("text_Language", text_Language);
}

void LanguageSwitch::OnCreate() {
  panel::Listen(btn_Language, this, &LanguageSwitch::SwitchLanguage);
}

void LanguageSwitch::OnEnable() {
  ShowName();
}

void LanguageSwitch::SwitchLanguage() {
  Language* language = Language::Instance(world()).get();
  if (!language) return;
  panel::PlayClick(world());
  // Choose ends by calling ShowName on the switches it finds, so no redraw is needed here.
  language->Choose(language->Next());
}

void LanguageSwitch::ShowName() {
  const Language* language = Language::Instance(world()).get();
  if (Text* t = text_Language.get()) t->text = language ? language->current().name : "ENGLISH";
}

}  // namespace tare
