#pragma once

#include <cstddef>
#include <cstdint>

/// Each fuzz target defines this libFuzzer entry: it reads one input the way the game reads that kind of
/// file or payload. Built with clang and libFuzzer by scripts/fuzz, or with the replay driver
/// (ReplayMain.cpp) into the normal build, where a test runs it over the seed corpus for a few seconds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
