#pragma once
// The one place that knows which compiler builds us. g++ has <coroutine>; the
// libc++ that ships with the web toolchain has only <experimental/coroutine>.

#if defined(__clang__) && defined(__EMSCRIPTEN__) && !__has_include(<coroutine>)
#include <experimental/coroutine>
namespace tare::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace tare::co
#else
#include <coroutine>
namespace tare::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace tare::co
#endif

// clang (14) writes the function sanitizer's type data in front of every free
// function and copies it into the parts a coroutine is split into, where it
// still points back at the original function. Once functions have sections
// of their own (-ffunction-sections, or the sanitizer coverage of the fuzz
// build) the assembler cannot encode that ("Cannot represent a difference
// across sections"). A coroutine that is a free function opts out of that
// one check; member functions never carry it.
#if defined(__clang__)
#define TARE_FREE_COROUTINE __attribute__((no_sanitize("function")))
#else
#define TARE_FREE_COROUTINE
#endif
