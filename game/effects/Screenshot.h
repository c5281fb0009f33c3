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
  // Where the pictures of one screen size go: `relative` under `base`,
  // DATA and Tare_Screenshot/WxH (a data path holding "/Assets" has that
  // part replaced instead, so the folder lies beside it).
  struct Place {
    std::string base, relative;
  };
  static Place PlaceFor(const std::string& dataPath, const std::string& size);
  static std::string Folder(const std::string& dataPath, const std::string& size);
  static std::string NewGuid();
  // The last capture's log line (for tests and the driver).
  const std::string& lastLog() const { return _lastLog; }

 private:
  void Capture();
  std::string _lastLog;
};

}  // namespace tare
