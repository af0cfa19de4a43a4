#include "host/terminal/cell_writer.hpp"

#include <algorithm>

namespace host {
namespace {

// One colour's SGR parameters, in the shortest form that gives exactly that colour.
class ColourCode {
  public:
    ColourCode(bool foreground, uint32_t ink, ColourDepth depth) {
        if (depth == ColourDepth::palette_16) {
            // 30-37 and 40-47, the bright ones 90-97 and 100-107.
            put_number((ink >= 8 ? (foreground ? 90 : 100) : (foreground ? 30 : 40)) + ink % 8);
            return;
        }
        put(foreground ? "3" : "4");
        const int number =
            depth == ColourDepth::true_colour ? exact_palette_number(ink) : static_cast<int>(ink);
        if (number >= 0) {
            put("8;5;");
            put_number(static_cast<uint32_t>(number));
            return;
        }
        put("8;2;");
        put_number(ink >> 16);
        put(";");
        put_number((ink >> 8) & 0xFF);
        put(";");
        put_number(ink & 0xFF);
    }

    std::string_view text() const { return {text_, size_}; }

  private:
    void put(std::string_view part) {
        std::copy(part.begin(), part.end(), text_ + size_);
        size_ += part.size();
    }
    void put_number(uint32_t n) {
        char digits[10];
        size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n != 0);
        while (count > 0) text_[size_++] = digits[--count];
    }

    char text_[20];  // "48;2;255;255;255" at the most
    size_t size_ = 0;
};

}  // namespace

std::span<const Glyph> glyphs_for(uint32_t upper, uint32_t lower) {
    static constexpr Glyph two_colours[] = {Glyph::upper_half, Glyph::lower_half};
    // Two halves of one colour are never cheaper than a space or a full block, except where
    // the pen then has that colour twice for the cells after.
    static constexpr Glyph one_colour[] = {Glyph::space, Glyph::full_block, Glyph::upper_half};
    if (upper != lower) return two_colours;
    return one_colour;
}

Pen pen_for(Glyph glyph, uint32_t upper, uint32_t lower, Pen pen) {
    switch (glyph) {
        case Glyph::upper_half:
            return {upper, lower};
        case Glyph::lower_half:
            return {lower, upper};
        case Glyph::full_block:
            return {upper, pen.background};
        case Glyph::space:
            break;
    }
    return {pen.foreground, upper};
}

std::string_view glyph_bytes(Glyph glyph) {
    switch (glyph) {
        case Glyph::upper_half:
            return "\xe2\x96\x80";
        case Glyph::lower_half:
            return "\xe2\x96\x84";
        case Glyph::full_block:
            return "\xe2\x96\x88";
        case Glyph::space:
            break;
    }
    return " ";
}

size_t sgr_size(size_t foreground, size_t background) {
    if (foreground == 0 && background == 0) return 0;
    return 3 + foreground + background + (foreground != 0 && background != 0 ? 1 : 0);
}

const ColourSizes::Sizes& ColourSizes::of(uint32_t ink) {
    Sizes& known = known_[(ink * 2654435761u) >> 23];
    if (known.ink != ink) {
        known = {ink, static_cast<uint8_t>(ColourCode(true, ink, depth_).text().size()),
                 static_cast<uint8_t>(ColourCode(false, ink, depth_).text().size())};
    }
    return known;
}

size_t ColourSizes::change(Pen from, Pen to) {
    const bool foreground = to.foreground != no_ink && to.foreground != from.foreground;
    const bool background = to.background != no_ink && to.background != from.background;
    return sgr_size(foreground ? of(to.foreground).foreground : 0,
                    background ? of(to.background).background : 0);
}

void CellWriter::draw(int column, int row, Glyph glyph, uint32_t upper, uint32_t lower) {
    const Cursor to{row, column};
    if (cursor_ != to) shortest_move(cursor_, to).append_to(out_);
    const Pen pen = pen_for(glyph, upper, lower, pen_);
    const bool new_foreground = pen.foreground != pen_.foreground;
    const bool new_background = pen.background != pen_.background;
    if (new_foreground || new_background) {
        out_ += "\x1b[";
        if (new_foreground) out_ += ColourCode(true, pen.foreground, depth_).text();
        if (new_foreground && new_background) out_ += ';';
        if (new_background) out_ += ColourCode(false, pen.background, depth_).text();
        out_ += 'm';
    }
    out_ += glyph_bytes(glyph);
    pen_ = pen;
    cursor_ = after(column, row, columns_);
}

}  // namespace host
