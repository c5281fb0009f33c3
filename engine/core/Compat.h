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
