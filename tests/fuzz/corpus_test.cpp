// Every fuzz target's corpus, run as ordinary tests: the seeds and every finding stay fixed.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/entries.h"

namespace zm::fuzz {
namespace {

namespace fs = std::filesystem;

using Entry = std::string (*)(const uint8_t*, size_t);

// The name serves twice, as the corpus subdirectory and as the end of the test's name, so it must
// keep to characters gtest accepts there: letters, digits and underscores.
struct Target {
    const char* name;
    Entry entry;
};

// gtest finds this by argument-dependent lookup; without it a failing parameter would be printed
// as raw bytes.
void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

class Corpus : public ::testing::TestWithParam<Target> {};

TEST_P(Corpus, EveryInputPasses) {
    fs::path dir = fs::path(ZM_FUZZ_CORPUS) / GetParam().name;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path());
    // directory_iterator gives no fixed order; sorting makes failures come out in the same order
    // on any machine.
    std::sort(files.begin(), files.end());
    // With no files the loop below would check nothing and the test would pass.
    ASSERT_FALSE(files.empty()) << dir;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // EXPECT lets the loop go on after a failing file. For an empty file the size is 0 and
        // data() may be null.
        EXPECT_EQ(GetParam().entry(bytes.data(), bytes.size()), "") << file.filename();
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, Corpus,
                         ::testing::Values(Target{"high_scores", highScores}, Target{"script", script},
                                           Target{"text_screens", textScreens}, Target{"play", play},
                                           Target{"wire", wire}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zm::fuzz
