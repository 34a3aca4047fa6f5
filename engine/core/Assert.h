#pragma once

#include <cstdio>
#include <cstdlib>

/// Checks an invariant of the engine's own code in every build; a broken one prints where and why, then
/// aborts. Input from outside (files, payloads, content) is never checked with this: it is logged and play
/// goes on.
#define ENGINE_ASSERT(cond, msg)                                                                             \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "%s:%d: assertion '%s' failed: %s\n", __FILE__, __LINE__, #cond, msg);      \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)
