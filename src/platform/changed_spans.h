#pragma once
// What changed on a screen since the window last took it: per row, one span of columns (byte
// columns of 8 pixels on the surface, character cells on the text screen). A frame then
// converts and sends those parts alone and compares nothing.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace zm {

template <int Rows, int Columns>
struct ChangedSpans {
    static_assert(Columns <= 255);
    std::array<uint8_t, Rows> first{};  // first changed column of the row; first >= end: none
    std::array<uint8_t, Rows> end{};
    int top = Rows, bottom = 0;  // the rows top .. bottom - 1 may hold changes

    // Columns firstColumn .. endColumn - 1 of row y (0-based) changed.
    void mark(int y, int firstColumn, int endColumn) {
        uint8_t& f = first[static_cast<size_t>(y)];
        uint8_t& e = end[static_cast<size_t>(y)];
        if (f >= e) {
            f = static_cast<uint8_t>(firstColumn);
            e = static_cast<uint8_t>(endColumn);
        } else {
            f = std::min(f, static_cast<uint8_t>(firstColumn));
            e = std::max(e, static_cast<uint8_t>(endColumn));
        }
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
    }
    void markAll() {
        first.fill(0);
        end.fill(static_cast<uint8_t>(Columns));
        top = 0;
        bottom = Rows;
    }
    void reset() {
        first.fill(0);
        end.fill(0);
        top = Rows;
        bottom = 0;
    }
};

}  // namespace zm
