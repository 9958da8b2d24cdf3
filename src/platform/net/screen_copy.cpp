/*
 * Turns the differences between a platform's screens and a copy of what was already reported into
 * a list of Change records, and carries such a list out on a platform. collect checks mode,
 * pixels, text cells and cursor in that order and updates the copy as it goes, so a second call on
 * unchanged screens adds nothing. applyChanges works through the list in order.
 */
#include "platform/net/screen_copy.h"

#include <algorithm>
#include <cstring>

namespace zm::net {

namespace {

constexpr size_t kSurfaceBytes = size_t{kScreenWidth} * kScreenHeight;
constexpr size_t kTextCells = size_t{kTextColumns} * kTextRows;
// Unchanged bytes between two changes that still go out as one span: a span's header costs
// about as much as this many bytes.
constexpr size_t kJoinGap = 8;

// Appends spans where now differs from sent, of one kind, and copies them into sent.
// The search goes row by row so that the unchanged rows cost one comparison each.
void collectSpans(const uint8_t* now, std::vector<uint8_t>& sent, size_t rowBytes, Change::Kind kind,
                  std::vector<Change>& out) {
    // The size of sent must be a whole number of rows, and now must hold as many bytes, because
    // memcmp reads full rows.
    const size_t total = sent.size();
    for (size_t rowStart = 0; rowStart < total; rowStart += rowBytes) {
        if (std::memcmp(now + rowStart, sent.data() + rowStart, rowBytes) == 0) continue;
        const size_t rowEnd = rowStart + rowBytes;
        size_t i = rowStart;
        while (i < rowEnd) {
            if (now[i] == sent[i]) {
                ++i;
                continue;
            }
            size_t end = i + 1;  // one past the last changed byte of the span
            // The limit moves along with end. With changes at 10, 15 and 30, end goes from 11 to
            // 16 and the search stops at 24, so 10 to 15 form one span and 30 starts the next.
            // Spans stop at the row's end.
            for (size_t j = end; j < rowEnd && j < end + kJoinGap; ++j) {
                if (now[j] != sent[j]) end = j + 1;
            }
            Change c;
            c.kind = kind;
            c.offset = static_cast<uint32_t>(i);
            c.bytes.assign(now + i, now + end);
            // Each difference is reported once: a lost record is not repeated unless the byte
            // changes again or the copy is reset.
            std::copy(now + i, now + end, sent.begin() + static_cast<std::ptrdiff_t>(i));
            out.push_back(std::move(c));
            i = end;
        }
    }
}

}  // namespace

ScreenCopy::ScreenCopy() : mode_(kTextMode), pixels_(kSurfaceBytes, 0), cells_(kTextCells, ' ') {}

void ScreenCopy::reset() {
    mode_ = kTextMode;
    std::fill(pixels_.begin(), pixels_.end(), 0);
    std::fill(cells_.begin(), cells_.end(), ' ');
    column_ = 1;
    row_ = 1;
    // The copy is now in text mode, so a platform also in text mode would look unchanged; the flag
    // forces a mode record anyway.
    sendMode_ = true;
}

void ScreenCopy::clearScreenOf(uint8_t mode) {
    if (mode == kTextMode) {
        std::fill(cells_.begin(), cells_.end(), ' ');
        column_ = 1;
        row_ = 1;
    } else {
        std::fill(pixels_.begin(), pixels_.end(), 0);
    }
}

void ScreenCopy::collect(const Platform& platform, std::vector<Change>& out) {
    if (sendMode_ || platform.displayMode() != mode_) {
        mode_ = platform.displayMode();
        sendMode_ = false;
        // Must come before the comparisons below: the copy restarts blank for this mode, so
        // whatever the screen already shows goes out as differences.
        clearScreenOf(mode_);
        Change c;
        c.kind = Change::Kind::mode;
        c.value = mode_;
        out.push_back(std::move(c));
    }
    collectSpans(platform.framebuffer().pixels.data(), pixels_, kScreenWidth, Change::Kind::pixels, out);
    const TextScreen& text = platform.text();
    // The rows are joined into one block so that offsets count across the whole screen, as
    // applyChanges expects.
    uint8_t cells[kTextCells];
    for (int row = 1; row <= kTextRows; ++row) {
        std::string_view bytes = text.rowBytes(row);
        std::memcpy(cells + static_cast<size_t>(row - 1) * kTextColumns, bytes.data(), kTextColumns);
    }
    collectSpans(cells, cells_, kTextColumns, Change::Kind::cells, out);
    // After a switch to text mode the copy's cursor is at 1, 1, so a cursor standing there yields
    // no record.
    if (text.cursorColumn() != column_ || text.cursorRow() != row_) {
        column_ = static_cast<uint8_t>(text.cursorColumn());
        row_ = static_cast<uint8_t>(text.cursorRow());
        Change c;
        c.kind = Change::Kind::cursor;
        c.value = column_;
        c.second = row_;
        out.push_back(std::move(c));
    }
}

void applyChanges(Platform& platform, const std::vector<Change>& changes) {
    for (const Change& c : changes) {
        switch (c.kind) {
            case Change::Kind::mode: platform.setDisplayMode(static_cast<uint8_t>(c.value)); break;
            case Change::Kind::pixels: {
                Framebuffer& fb = platform.framebuffer();
                std::copy(c.bytes.begin(), c.bytes.end(), fb.pixels.begin() + c.offset);
                fb.markPixels(c.offset, c.bytes.size());
                ++fb.generation;
                break;
            }
            case Change::Kind::cells:
                for (size_t i = 0; i < c.bytes.size(); ++i) {
                    size_t cell = c.offset + i;
                    // Offsets start at 0, columns and rows at 1: offset 0 is column 1 of row 1,
                    // and offset kTextColumns is column 1 of row 2.
                    platform.text().setCell(static_cast<int>(cell % kTextColumns) + 1,
                                            static_cast<int>(cell / kTextColumns) + 1, c.bytes[i]);
                }
                break;
            case Change::Kind::cursor:
                platform.text().gotoXY(static_cast<int>(c.value), static_cast<int>(c.second));
                break;
            // Tone, silence and bell records don't come from ScreenCopy::collect, but share the
            // list and so keep their place among the screen changes.
            case Change::Kind::tone: platform.sound(static_cast<int>(c.value)); break;
            case Change::Kind::silence: platform.noSound(); break;
            case Change::Kind::bell: platform.text().write(7); break;
        }
    }
}

}  // namespace zm::net
