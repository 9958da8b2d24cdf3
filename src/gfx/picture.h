#pragma once
// Pictures are held as the text art they are drawn from: one character per pixel, one line
// per row. A legend character ('#', 'o', 's') marks the pixels painted in one pass; every other
// character leaves its pixel as it was. Some art holds several pictures side by side, each
// followed by one blank column (a "sheet"); a Picture can view one of them.
#include <cstddef>
#include <string_view>

namespace zm {
class Screen;

class Picture {
public:
    // art: the rows separated by '\n'; a newline right at the start or the end is ignored,
    // so a raw string literal can open and close on lines of its own.
    constexpr explicit Picture(std::string_view art) : art_(trim(art)) {
        width_ = rowText(0).size();
        height_ = art_.empty() ? 0 : countRows(art_);
    }

    constexpr size_t width() const { return width_; }
    constexpr size_t height() const { return height_; }

    // The characters of one row of the picture (shorter than width() where the art's line is).
    constexpr std::string_view row(size_t r) const {
        if (r >= height_) return {};
        std::string_view text = rowText(firstRow_ + r);
        if (firstColumn_ >= text.size()) return {};
        return text.substr(firstColumn_, width_);
    }
    // The pixel at (column, row) of the picture; ' ' outside it.
    constexpr char at(size_t column, size_t r) const {
        std::string_view text = row(r);
        return column < text.size() ? text[column] : ' ';
    }

    // Calls f(r, row(r)) for every row, walking the art once.
    template <class F>
    constexpr void forEachRow(F&& f) const {
        std::string_view s = rowText(firstRow_);
        std::string_view rest = art_.substr(static_cast<size_t>(s.data() - art_.data()));
        for (size_t r = 0; r < height_; ++r) {
            size_t nl = rest.find('\n');
            std::string_view text = rest.substr(0, nl);
            f(static_cast<int>(r),
              firstColumn_ >= text.size() ? std::string_view{} : text.substr(firstColumn_, width_));
            if (nl == std::string_view::npos)
                rest = {};
            else
                rest.remove_prefix(nl + 1);
        }
    }

    // Where the view lies in its art: the art's first character, and the view's first column
    // and row in it.
    constexpr const char* artData() const { return art_.data(); }
    constexpr size_t firstColumn() const { return firstColumn_; }
    constexpr size_t firstRow() const { return firstRow_; }

    // The index-th of the sheet's pictures of the given width, each followed by a blank column.
    constexpr Picture fromSheet(size_t index, size_t pictureWidth) const {
        Picture p = *this;
        p.firstColumn_ = firstColumn_ + index * (pictureWidth + 1);
        p.width_ = pictureWidth;
        return p;
    }
    // The rows first .. first + count - 1 of this picture.
    constexpr Picture rows(size_t first, size_t count) const {
        Picture p = *this;
        p.firstRow_ = firstRow_ + first;
        p.height_ = count;
        return p;
    }

private:
    static constexpr std::string_view trim(std::string_view s) {
        if (!s.empty() && s.front() == '\n') s.remove_prefix(1);
        if (!s.empty() && s.back() == '\n') s.remove_suffix(1);
        return s;
    }
    static constexpr size_t countRows(std::string_view s) {
        size_t n = 1;
        for (char c : s) n += c == '\n';
        return n;
    }
    constexpr std::string_view rowText(size_t row) const {
        std::string_view s = art_;
        for (; row > 0; --row) {
            size_t nl = s.find('\n');
            if (nl == std::string_view::npos) return {};
            s.remove_prefix(nl + 1);
        }
        return s.substr(0, s.find('\n'));
    }

    std::string_view art_;
    size_t firstColumn_ = 0;
    size_t firstRow_ = 0;
    size_t width_ = 0;
    size_t height_ = 0;
};

// Paints, in the screen's current colour, every pixel of the picture marked `ink`, with the
// picture's top-left pixel at (x, y). One paintByte per byte column of a row that has such a
// pixel, with the mask of exactly those pixels. Rows above the screen and pixels left or right
// of it are dropped; rows below it go to the screen, which discards them.
void paintPicture(Screen& screen, const Picture& picture, int x, int y, char ink = '#');

}  // namespace zm
