/*
 * Writes each message to stderr behind a common prefix; Fatal and AssertFailed then end the
 * process, as their noreturn declarations require.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <cstdlib>

namespace tare {

void LogInfo(const std::string& message) { std::fprintf(stderr, "tare: %s\n", message.c_str()); }
void LogWarning(const std::string& message) { std::fprintf(stderr, "tare: warning: %s\n", message.c_str()); }
void LogError(const std::string& message) { std::fprintf(stderr, "tare: error: %s\n", message.c_str()); }

void Fatal(const std::string& message) {
  std::fprintf(stderr, "tare: fatal: %s\n", message.c_str());
  // Runs atexit handlers and static destructors, unlike the abort in AssertFailed.
  std::exit(1);
}

void AssertFailed(const char* expr, const char* file, int line, const std::string& message) {
  std::fprintf(stderr, "tare: assertion failed: %s (%s:%d): %s\n", expr, file, line, message.c_str());
  std::abort();
}

}  // namespace tare
