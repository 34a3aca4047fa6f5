#pragma once

// One place that names the coroutine support library: libc++ 13 (the web toolchain) still ships it
// as <experimental/coroutine>, every other toolchain we use as <coroutine>.
#if __has_include(<coroutine>) && !defined(ENGINE_EXPERIMENTAL_COROUTINES)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
} // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace engine::coro
#endif
