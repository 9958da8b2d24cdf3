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
    // A row with nothing changed holds first = Columns and end = 0, so that a mark is a
    // minimum and a maximum.
    std::array<uint8_t, Rows> first = nothingChanged();  // first changed column of the row; first >= end: none
    std::array<uint8_t, Rows> end{};
    int top = Rows, bottom = 0;  // the rows top .. bottom - 1 may hold changes

    // Columns firstColumn .. endColumn - 1 of row y (0-based) changed.
    void mark(int y, int firstColumn, int endColumn) { markRows(y, y + 1, firstColumn, endColumn); }
    // Columns firstColumn .. endColumn - 1 of the rows y0 .. y1 - 1 (y0 < y1) changed.
    void markRows(int y0, int y1, int firstColumn, int endColumn) {
        const auto f = static_cast<uint8_t>(firstColumn), e = static_cast<uint8_t>(endColumn);
        for (auto y = static_cast<size_t>(y0); y < static_cast<size_t>(y1); ++y) {
            first[y] = std::min(first[y], f);
            end[y] = std::max(end[y], e);
        }
        top = std::min(top, y0);
        bottom = std::max(bottom, y1);
    }
    void markAll() {
        first.fill(0);
        end.fill(static_cast<uint8_t>(Columns));
        top = 0;
        bottom = Rows;
    }
    void reset() {
        first = nothingChanged();
        end.fill(0);
        top = Rows;
        bottom = 0;
    }

private:
    static constexpr std::array<uint8_t, Rows> nothingChanged() {
        std::array<uint8_t, Rows> a{};
        a.fill(static_cast<uint8_t>(Columns));
        return a;
    }
};

}  // namespace zm
