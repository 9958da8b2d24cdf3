/*
 * Edits a short line in place on the text screen. editLine reads key codes and passes each to one
 * LineEditor method, which changes the split text, redraws only the cells from the cursor on, and
 * puts the screen cursor back. column_ and row_ are the editor's own record of the cursor, so they
 * must move in step with leftCount_. An edit that cannot be done rings the bell and changes
 * nothing.
 */
#include "scores/line_editor.h"

#include <algorithm>
#include <array>

#include "platform/platform.h"

namespace zm {

namespace {

constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kExtendedKey = 0;
constexpr uint8_t kLeftArrow = 75;
constexpr uint8_t kRightArrow = 77;
constexpr uint8_t kDeleteKey = 83;
constexpr uint8_t kFirstPrintable = 32;
constexpr uint8_t kLastPrintable = 254;
constexpr int kCapacity = 10;

// The text is split at the cursor: left holds what is before it, right what is under and
// after it (right[0] under the cursor). Indices here count from 0.
class LineEditor {
public:
    LineEditor(Platform& platform, int maxLength, int column, int row, uint8_t fill)
        : text_(platform.text()),
          maxLength_(std::clamp(maxLength, 0, kCapacity)),
          column_(column),
          row_(row),
          fill_(fill) {
        moveCursor();
    }

    void insert(uint8_t ch) {
        // Keeps both halves together within maxLength_, which is clamped to 10, so neither array
        // can overflow.
        if (leftCount_ + rightCount_ == maxLength_) return bell();
        text_.write(ch);
        left_[leftCount_++] = ch;
        stepRight();
        // The tail is redrawn one cell further right: inserting B before the C of AC writes B,
        // then C, and moveCursor returns to the C.
        writeRight();
        moveCursor();
    }

    void cursorLeft() {
        if (leftCount_ == 0) return bell();
        // Copies from the end down, so that no character is overwritten before it has moved. left_
        // gave up at least one of the ten places, so index rightCount_ is at most 9.
        for (int i = rightCount_; i > 0; --i) right_[i] = right_[i - 1];
        right_[0] = left_[--leftCount_];
        ++rightCount_;
        stepLeft();
        moveCursor();
    }

    void cursorRight() {
        if (rightCount_ == 0) return bell();
        left_[leftCount_++] = right_[0];
        dropUnderCursor();
        stepRight();
        moveCursor();
    }

    void deleteAtCursor() {
        if (rightCount_ == 0) return bell();
        dropUnderCursor();
        writeRightAndFill();
        moveCursor();
    }

    void deleteBeforeCursor() {
        if (leftCount_ == 0) return bell();
        --leftCount_;
        stepLeft();
        // The cursor must move before the redraw, which writes from where it stands. Backspace on
        // the C of ABC steps to the B's cell, writes C there and the fill in C's old cell.
        moveCursor();
        writeRightAndFill();
        moveCursor();
    }

    std::string result() const {
        std::string out(left_.begin(), left_.begin() + leftCount_);
        out.append(right_.begin(), right_.begin() + rightCount_);
        return out;
    }

private:
    void bell() { text_.write(kBell); }
    void moveCursor() { text_.gotoXY(column_, row_); }

    // The cursor wraps between column 80 of a row and column 1 of the next.
    void stepRight() {
        if (++column_ > kTextColumns) {
            column_ = 1;
            ++row_;
        }
    }
    void stepLeft() {
        if (--column_ < 1) {
            column_ = kTextColumns;
            --row_;
        }
    }

    // Needs rightCount_ above 0; both callers check it first.
    void dropUnderCursor() {
        --rightCount_;
        for (int i = 0; i < rightCount_; ++i) right_[i] = right_[i + 1];
    }

    void writeRight() {
        for (int i = 0; i < rightCount_; ++i) text_.write(right_[i]);
    }
    // The text pulled left frees its last cell, which shows the field's fill again.
    void writeRightAndFill() {
        writeRight();
        text_.write(fill_);
    }

    TextScreen& text_;
    int maxLength_;
    int column_;
    int row_;
    uint8_t fill_;
    std::array<uint8_t, kCapacity> left_{};
    std::array<uint8_t, kCapacity> right_{};
    int leftCount_ = 0;
    int rightCount_ = 0;
};

}  // namespace

std::string editLine(Platform& platform, int16_t maxLength, uint8_t column, uint8_t row, uint8_t endKey, uint8_t fill) {
    LineEditor editor(platform, maxLength, column, row, fill);
    const Platform::NameTyping typing(platform);
    uint8_t code = 0;
    do {
        code = platform.readKey();
        if (code == kExtendedKey) {
            // An extended key comes as 0 and then its code. The second must be read here, or the
            // left arrow's 75 would be inserted as the letter K.
            code = platform.readKey();
            if (code == kLeftArrow)
                editor.cursorLeft();
            else if (code == kRightArrow)
                editor.cursorRight();
            else if (code == kDeleteKey)
                editor.deleteAtCursor();
        } else if (code == kBackspace) {
            editor.deleteBeforeCursor();
        } else if (code >= kFirstPrintable && code <= kLastPrintable) {
            // An end key below 32, such as Enter, is not inserted; a printable one would be,
            // before the loop ends.
            editor.insert(code);
        }
    } while (code != endKey);
    return editor.result();
}

}  // namespace zm
