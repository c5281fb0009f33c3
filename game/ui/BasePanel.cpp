/*
 * Shows and hides a panel through its object's active flag.
 */
#include "game/ui/BasePanel.h"

namespace tare {

void BasePanel::OnShow() { object().SetActive(true); }

void BasePanel::OnHide() { object().SetActive(false); }

}  // namespace tare
