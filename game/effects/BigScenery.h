#pragma once
// The covered camera and light transitions between the menu view (index 0)
// and the play view (index 1).

#include <functional>

#include "engine/time/Time.h"
#include "engine/ui/UI.h"

namespace tare {

class BigScenery : public Component {
  TARE_COMPONENT(BigScenery)
  std::vector<Vec3> cameraPos;
  std::vector<Vec3> cameraRotate;
  ObjRef directionalLight;
  std::vector<Vec3> lightRotate;
  std::vector<ObjRef> startPanelObj;
  std::vector<ObjRef> mainPanelObj;
  Ref<Image> bigSceneryPanel;

  static constexpr float t = 0.5f;
  static inline const Vec3 kMenuApproach{-4.7f, 27.23f, -2.76f};
  static inline const Vec3 kPlayApproach{9.93f, 16.5f, 3.4f};

  void Declare(Fields& f) override;
  Routine SetBaseData();
  void Hide(std::function<void()> action);
  // Ends on the start panel, or on `endPanel` when one is given (a mode's own).
  void Show(Object* endPanel = nullptr);

 private:
  void ShowLevel(bool show);
  void ShowGroups(bool menu);
  // The steps of the two transitions, each run by the previous step's tween.
  void HideCovered(std::function<void()> action);
  void HideUncover(std::function<void()> action);
  void HideDone(const std::function<void()>& action);
  void ShowCovered();
  void ShowUncover();
  void ShowDone();
  void SetView(size_t index);
  void SetLight(size_t index);
  Transform* CameraTransform() const;
  ObjRef _showEnd;
};

}  // namespace tare
