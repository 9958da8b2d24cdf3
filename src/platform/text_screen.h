#pragma once
// The 80 x 25 text screen: code page 437 characters, a cursor that advances and wraps,
// and the bell on character 7. Plain code, shared by both platforms.
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/changed_spans.h"

namespace zm {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;

class TextScreen {
public:
    TextScreen();

    // Clear every cell to a space; the cursor goes to column 1 of row 1.
    void clear();
    // Columns 1..80, rows 1..25.
    void gotoXY(int column, int row);
    // Write one character at the cursor and advance it; after column 80 the cursor goes to
    // column 1 of the next row, and past row 25 the screen scrolls up one row.
    // Character 7 sounds the bell and leaves the cursor where it is.
    void write(uint8_t ch);
    void write(std::string_view bytes);
    // End the line: the cursor goes to column 1 of the next row.
    void writeLine();
    void writeLine(std::string_view bytes) {
        write(bytes);
        writeLine();
    }
    // A whole number right-aligned in a field of the given width (wider numbers take the room they need).
    void writeNumber(long long value, int width);

    // Put a character into a cell as it is, without moving the cursor (a screen copied from elsewhere).
    void setCell(int column, int row, uint8_t ch);

    int cursorColumn() const { return column_; }
    int cursorRow() const { return row_; }
    uint8_t cell(int column, int row) const { return cells_[index(column, row)]; }
    // The row as its 80 code page 437 bytes.
    std::string_view rowBytes(int row) const;

    void setBellHandler(std::function<void()> handler) { bell_ = std::move(handler); }
    // Raised by every change of a cell or of the cursor; the presenters redraw on change.
    uint64_t generation() const { return generation_; }
    // The cells changed since the window took them (the cursor's place is not a cell's change).
    ChangedSpans<kTextRows, kTextColumns>& changed() { return changed_; }

private:
    static size_t index(int column, int row) { return static_cast<size_t>(row - 1) * kTextColumns + (column - 1); }
    void newLine();

    std::array<uint8_t, kTextColumns * kTextRows> cells_{};
    int column_ = 1;
    int row_ = 1;
    uint64_t generation_ = 0;
    ChangedSpans<kTextRows, kTextColumns> changed_;
    std::function<void()> bell_;
};

}  // namespace zm
