#pragma once
// Developer tool: M saves a screenshot into a folder per screen size and
// freezes game time while the key is held.

#include <string>

#include "engine/scene/Scene.h"

namespace tare {

class Screenshot : public Component {
  TARE_COMPONENT(Screenshot)
  static constexpr const char* kProductName = "Tare";

  void OnFrame() override;
  // The folder for this screen size: DATA/Tare_Screenshot/WxH (a data path
  // ending in "/Assets" has that part replaced instead).
  static std::string Folder(const std::string& dataPath, const std::string& size);
  static std::string NewGuid();
  // The last capture's log line (for tests and the driver).
  const std::string& lastLog() const { return _lastLog; }

 private:
  void Capture();
  std::string _lastLog;
};

}  // namespace tare
