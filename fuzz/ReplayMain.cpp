// The replay driver of the normal build: runs a fuzz target over every file of its seed folders, then
// over byte-level mutations of them (flips, cuts, splices, repeats) for the seconds given, without
// libFuzzer. A crash, a sanitizer report or a hang fails the run; scripts/fuzz does the real fuzzing.
#include "fuzz/FuzzTarget.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Takes each argument but the time option as a file or a folder searched recursively. Without that
// option `seconds` keeps the caller's value, and a file that can't be opened yields an empty seed.
std::vector<std::string> ReadSeeds(int argc, char** argv, double& seconds) {
    std::vector<std::string> seeds;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("-max_total_time=", 0) == 0) {
            // The prefix is 16 characters long, so "-max_total_time=5" gives 5; text that is no
            // number gives 0.
            seconds = std::atof(arg.c_str() + 16);
            continue;
        }
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg)) {
                if (entry.is_regular_file()) {
                    files.push_back(entry.path());
                }
            }
        } else {
            files.emplace_back(arg);
        }
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            seeds.push_back(text.str());
        }
    }
    return seeds;
}

void Run(const std::string& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

// Stacks 1 to 8 random edits on a copy of one seed. `seeds` must not be empty, since its size is
// the divisor of the pick.
std::string Mutate(const std::vector<std::string>& seeds, std::mt19937& rng) {
    std::string text = seeds[rng() % seeds.size()];
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
        // Drawn anew for each edit because the length changes. In an empty text 0 is still a valid
        // place to insert, but not to index, hence the checks below.
        const std::size_t at = text.empty() ? 0 : rng() % text.size();
        switch (rng() % 6) {
        case 0:
            if (!text.empty()) {
                text[at] = static_cast<char>(text[at] ^ (1 << (rng() % 8)));
            }
            break;
        case 1:
            text.resize(at);
            break;
        case 2: {
            static const char* const tokens[] = {"{",     "}",       "[",     "]",          ",",    ":",
                                                 "\"",    "-1",      "1e308", "2147483648", "null", "true",
                                                 "\"x\"", "\\u0000", "0.5",   "-"};
            text.insert(at, tokens[rng() % (sizeof(tokens) / sizeof(tokens[0]))]);
            break;
        }
        case 3: {
            const std::string& other = seeds[rng() % seeds.size()];
            const std::size_t from = other.empty() ? 0 : rng() % other.size();
            // Up to 63 bytes; `substr` stops at the end of the other seed, which may be the same
            // one.
            text.insert(at, other.substr(from, rng() % 64));
            break;
        }
        case 4:
            if (!text.empty()) {
                text.erase(at, 1 + rng() % 16);
            }
            break;
        default:
            if (!text.empty()) {
                // The piece ends up three times in a row: "abc" with the piece "ab" at 0 becomes
                // "abababc".
                const std::string piece = text.substr(at, 1 + rng() % 32);
                text.insert(at, piece + piece);
            }
            break;
        }
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 0;
    std::vector<std::string> seeds = ReadSeeds(argc, argv, seconds);
    if (seeds.empty()) {
        // One empty input keeps the pick in `Mutate` from dividing by zero.
        seeds.emplace_back();
    }
    for (const std::string& seed : seeds) {
        Run(seed);
    }
    // The fixed seed makes each run try the same sequence of mutations for the same seeds in the
    // same order; only how far it gets depends on speed.
    std::mt19937 rng(1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long runs = 0;
    // With 0 seconds no mutation runs. The clock is read only between inputs, so a slow input can
    // overrun the limit.
    while (std::chrono::steady_clock::now() < until) {
        Run(Mutate(seeds, rng));
        ++runs;
    }
    std::printf("replayed %zu seeds and %ld mutations\n", seeds.size(), runs);
    return 0;
}
