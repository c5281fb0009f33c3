#pragma once
// Error tiers. TARE_ASSERT is for programmer bugs (aborts in every build);
// LogError is for bad data the game survives; Fatal is for nothing-can-continue.

#include <string>

namespace tare {

void LogInfo(const std::string& message);
void LogWarning(const std::string& message);
void LogError(const std::string& message);
[[noreturn]] void Fatal(const std::string& message);
[[noreturn]] void AssertFailed(const char* expr, const char* file, int line, const std::string& message);

}  // namespace tare

#define TARE_ASSERT(cond, msg)                                          \
  do {                                                                  \
    if (!(cond)) ::tare::AssertFailed(#cond, __FILE__, __LINE__, (msg)); \
  } while (0)
