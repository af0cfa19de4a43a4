#include "host/terminal/cell_writer.hpp"

#include <algorithm>

namespace host {
ColourCode::ColourCode(bool foreground, uint32_t ink, ColourDepth depth) {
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

void ColourCode::put(std::string_view part) {
    std::copy(part.begin(), part.end(), text_ + size_);
    size_ = static_cast<uint8_t>(size_ + part.size());
}

void ColourCode::put_number(uint32_t n) {
    char digits[10];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count > 0) text_[size_++] = digits[--count];
}

const ColourCodes::Codes& ColourCodes::of(uint32_t ink) {
    constexpr uint32_t golden_ratio_multiplier = 2654435761u;  // 2^32 / phi, odd
    Codes& known = known_[(ink * golden_ratio_multiplier) >> (32 - slot_bits)];
    if (known.ink != ink) known = {ink, {true, ink, depth_}, {false, ink, depth_}};
    return known;
}

void CellWriter::draw(int column, int row, Glyph glyph, uint32_t upper, uint32_t lower,
                      uint8_t shape) {
    column += left_;
    row += top_;
    const Cursor to{row, column};
    if (cursor_ != to) shortest_move(cursor_, to).append_to(out_);
    const Pen pen = pen_for(glyph, upper, lower, pen_);
    const bool new_foreground = pen.foreground != pen_.foreground;
    const bool new_background = pen.background != pen_.background;
    if (new_foreground || new_background) {
        out_ += "\x1b[";
        if (new_foreground) out_ += codes_.foreground(pen.foreground).text();
        if (new_foreground && new_background) out_ += ';';
        if (new_background) out_ += codes_.background(pen.background).text();
        out_ += 'm';
    }
    out_ += glyph_bytes(glyph, shape);
    pen_ = pen;
    // Autowrap is off: after the last column the cursor waits at the edge, where terminals do
    // not agree on its column.
    cursor_ = {row, column + 1 < screen_columns_ ? column + 1 : -1};
}

void CellWriter::erase(uint32_t ink) {
    out_ += "\x1b[";
    out_ += codes_.background(ink).text();
    out_ += "m\x1b[2J";
    pen_.background = ink;
}

}  // namespace host
