/*
 * Keeps the cells row by row in one array, with a cursor counted from 1 that stays on a valid
 * cell. Strings and numbers pass through the single-character write, which marks the cell as
 * changed and raises generation_. newLine() moves the cursor or scrolls, but leaves raising
 * generation_ to its callers.
 */
#include "platform/text_screen.h"

#include <algorithm>
#include <string>

namespace zm {

TextScreen::TextScreen() { clear(); }

void TextScreen::clear() {
    cells_.fill(' ');
    column_ = 1;
    row_ = 1;
    ++generation_;
    changed_.markAll();
}

void TextScreen::gotoXY(int column, int row) {
    column_ = std::clamp(column, 1, kTextColumns);
    row_ = std::clamp(row, 1, kTextRows);
    ++generation_;
}

void TextScreen::newLine() {
    column_ = 1;
    if (row_ < kTextRows) {
        ++row_;
        return;
    }
    // The last row scrolls the screen up, as the PC text screen does.
    std::copy(cells_.begin() + kTextColumns, cells_.end(), cells_.begin());
    std::fill(cells_.end() - kTextColumns, cells_.end(), uint8_t{' '});
    // A scroll shifts every row, so the whole screen counts as changed.
    changed_.markAll();
}

void TextScreen::write(uint8_t ch) {
    if (ch == 7) {
        if (bell_) bell_();
        return;
    }
    cells_[index(column_, row_)] = ch;
    changed_.mark(row_ - 1, column_ - 1, column_);
    // The wrap comes as soon as column 80 is filled: a character at column 80 of row 25 scrolls at
    // once.
    if (++column_ > kTextColumns) newLine();
    ++generation_;
}

void TextScreen::setCell(int column, int row, uint8_t ch) {
    const int c = std::clamp(column, 1, kTextColumns), r = std::clamp(row, 1, kTextRows);
    cells_[index(c, r)] = ch;
    changed_.mark(r - 1, c - 1, c);
    ++generation_;
}

void TextScreen::write(std::string_view bytes) {
    for (char c : bytes) write(static_cast<uint8_t>(c));
}

void TextScreen::writeLine() {
    newLine();
    ++generation_;
}

void TextScreen::writeNumber(long long value, int width) {
    std::string digits = std::to_string(value);
    // 42 in a width of 5 gets three spaces in front; a width of 0 or less adds none.
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), ' ');
    write(digits);
}

std::string_view TextScreen::rowBytes(int row) const {
    return {reinterpret_cast<const char*>(&cells_[index(1, row)]), kTextColumns};
}

}  // namespace zm
