#pragma once
// The panel stack: exactly one panel visible; every switch pops all panels
// and pushes one. Also the level counter.

#include <map>
#include <string>
#include <vector>

#include "game/core/Singleton.h"
#include "game/ui/BasePanel.h"

namespace tare {

class LoadingPanel;
class StartPanel;
class SettingPanel;
class MainPanel;
class OverPanel;

class UIManager : public Singleton<UIManager> {
  TARE_COMPONENT(UIManager)
  Ref<LoadingPanel> loadingPanel;
  Ref<StartPanel> startPanel;
  Ref<SettingPanel> settingPanel;
  Ref<MainPanel> mainPanel;
  Ref<OverPanel> overPanel;
  Ref<BigSceneryPanel> bigSceneryPanel;

  void Declare(Fields& f) override;
  // Binds the panels' buttons; acts on its first call only.
  void Init();
  void Push(Object& panelObject);
  void Pop(bool isAllPop);
  void ChangeUIPanel(Object& panelObject);
  Object& GetSingleObject(Object& panelObject);
  // The stored count of levels won plus one, for every count the game can
  // store (0 up to the int range's end, where counting stops: the number
  // stays at its largest). A negative count is damaged: it reads as 0
  // (level 1), with one message.
  int32_t GetLevel();
  void AddLevel();

  // The visible panel, or null.
  BasePanel* Top() const;
  size_t stackSize() const { return uiStack.size(); }
  size_t registered() const { return uiObjDict.size(); }

 private:
  bool isOnly = false;
  bool _levelDamageTold = false;
  std::vector<Ref<BasePanel>> uiStack;
  std::map<std::string, ObjRef> uiObjDict;
};

}  // namespace tare
