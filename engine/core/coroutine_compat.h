// The one place that knows where the coroutine library lives: <coroutine> on
// current toolchains, <experimental/coroutine> on the web toolchain.
#pragma once

#if __has_include(<coroutine>) && !defined(WOBBLE_EXPERIMENTAL_COROUTINES)
#include <coroutine>
namespace wobble::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace wobble::coro
#else
#include <experimental/coroutine>
namespace wobble::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace wobble::coro
#endif
