#pragma once
// A game on the fake platform whose screen starts in a colour the game never paints, so that
// every pixel a drawing touched can be seen, and an expected screen built pixel by pixel.
#include <algorithm>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/game.h"
#include "shell/colours.h"
#include "support/fake_platform.h"

namespace zm::testing {

// Light grey: not in the colour scheme, so an untouched pixel keeps it.
inline constexpr uint8_t kGround = 7;

struct Canvas {
    FakePlatform platform;
    Game game{platform};

    explicit Canvas(char choice = 'c') {
        game.state.lastKey = static_cast<uint8_t>(choice);
        setupColours(game);
        game.platform.framebuffer().pixels.fill(kGround);
    }
    uint8_t at(int x, int y) const { return platform.framebuffer().at(x, y); }
    const Framebuffer& fb() const { return platform.framebuffer(); }
};

// What the screen should hold, made by setting pixels one at a time.
struct Expected {
    std::array<uint8_t, kScreenWidth * kScreenHeight> pixels{};
    Expected() { pixels.fill(kGround); }
    explicit Expected(const Framebuffer& from) : pixels(from.pixels) {}

    void set(int x, int y, uint8_t colour) {
        if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) pixels[y * kScreenWidth + x] = colour;
    }
    void fill(int x1, int y1, int x2, int y2, uint8_t colour) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) set(x, y, colour);
    }
    // Lays text art with its top-left at (x, y); each legend character has its colour, any other
    // character leaves the pixel.
    void art(int x, int y, std::string_view text, std::map<char, uint8_t> legend) {
        if (!text.empty() && text.front() == '\n') text.remove_prefix(1);
        int row = 0;
        int col = 0;
        for (char c : text) {
            if (c == '\n') {
                ++row;
                col = 0;
                continue;
            }
            if (auto it = legend.find(c); it != legend.end()) set(x + col, y + row, it->second);
            ++col;
        }
    }
};

// Compares the whole screen; names the first few differing pixels.
inline ::testing::AssertionResult sameScreen(const Framebuffer& fb, const Expected& want) {
    std::ostringstream diff;
    int count = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            uint8_t got = fb.at(x, y);
            uint8_t exp = want.pixels[y * kScreenWidth + x];
            if (got != exp) {
                if (count < 8) diff << " (" << x << "," << y << ") is " << int(got) << " not " << int(exp) << ";";
                ++count;
            }
        }
    }
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " pixels differ:" << diff.str();
}

// The bounding box of the pixels that are no longer kGround; {x1, y1, x2, y2}, or all -1.
inline std::array<int, 4> touchedBox(const Framebuffer& fb) {
    std::array<int, 4> box{-1, -1, -1, -1};
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            if (fb.at(x, y) == kGround) continue;
            if (box[0] < 0) box = {x, y, x, y};
            box[0] = std::min(box[0], x);
            box[1] = std::min(box[1], y);
            box[2] = std::max(box[2], x);
            box[3] = std::max(box[3], y);
        }
    }
    return box;
}

}  // namespace zm::testing
