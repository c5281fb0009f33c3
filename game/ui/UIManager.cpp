#include "game/ui/UIManager.h"

#include <limits>

#include "engine/storage/Storage.h"
#include "game/core/DataManager.h"
#include "game/ui/LoadingPanel.h"
#include "game/ui/MainPanel.h"
#include "game/ui/OverPanel.h"
#include "game/ui/SettingPanel.h"
#include "game/ui/StartPanel.h"

namespace tare {

void UIManager::Declare(Fields& f) {
  Singleton<UIManager>::Declare(f);
  f("loadingPanel", loadingPanel);
  f("startPanel", startPanel);
  f("settingPanel", settingPanel);
  f("mainPanel", mainPanel);
  f("overPanel", overPanel);
  f("bigSceneryPanel", bigSceneryPanel);
}

// Every level set-up calls this; only the first call binds the buttons, so a
// tap never runs its handler twice.
void UIManager::Init() {
  if (isOnly) return;
  isOnly = true;
  startPanel->Init();
  settingPanel->Init();
  mainPanel->Init();
  overPanel->Init();
}

// A name is registered at most once. The game pops every panel before it
// pushes one, so a duplicate is a wiring error: it is refused untouched.
// An object without a panel component is refused the same way.
void UIManager::Push(Object& panelObject) {
  if (uiObjDict.count(panelObject.name) != 0) {
    LogError("UIManager: panel '" + panelObject.name + "' is already on the stack; not pushed again");
    return;
  }
  BasePanel* panel = panelObject.Get<BasePanel>();
  if (!panel) {
    LogError("UIManager: object '" + panelObject.Path() + "' has no panel component; not pushed");
    return;
  }
  if (BasePanel* top = Top()) top->OnHide();
  Object& registeredObject = GetSingleObject(panelObject);
  uiObjDict[panelObject.name] = ObjRef(registeredObject);
  uiStack.push_back(Ref<BasePanel>(panel));
  panel->OnShow();
}

void UIManager::Pop(bool isAllPop) {
  while (!uiStack.empty()) {
    if (BasePanel* top = Top()) {
      top->OnHide();
      uiObjDict.erase(top->object().name);
    }
    uiStack.pop_back();
    if (isAllPop) continue;
    if (BasePanel* below = Top()) below->OnShow();
    return;
  }
}

void UIManager::ChangeUIPanel(Object& panelObject) {
  Pop(true);
  Push(panelObject);
}

Object& UIManager::GetSingleObject(Object& panelObject) {
  auto it = uiObjDict.find(panelObject.name);
  if (it == uiObjDict.end()) return panelObject;
  Object* registeredObject = it->second.get();
  return registeredObject ? *registeredObject : panelObject;
}

int32_t UIManager::GetLevel() {
  const int32_t stored = world().settings().GetInt(DataManager::playerPrefabs_Level);
  constexpr int32_t kLast = std::numeric_limits<int32_t>::max();
  if (stored >= 0) return stored < kLast ? stored + 1 : kLast;
  if (!_levelDamageTold)
    LogWarning("the stored \"" + std::string(DataManager::playerPrefabs_Level) + "\" " + std::to_string(stored) +
               " is damaged (expected 0 or more); counting from level 1");
  _levelDamageTold = true;
  return 1;
}

void UIManager::AddLevel() { world().settings().SetInt(DataManager::playerPrefabs_Level, GetLevel()); }

BasePanel* UIManager::Top() const { return uiStack.empty() ? nullptr : uiStack.back().get(); }

}  // namespace tare
