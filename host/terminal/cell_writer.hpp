#pragma once
// What painting cells is made of: the glyphs a cell can be drawn with, the colours each needs
// the terminal's pen to have, what sending them costs, and the writer that draws a cell
// wherever the cursor is, moving it there the shortest way and sending only the colours the
// pen lacks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "host/terminal/cell_picture.hpp"
#include "host/terminal/cursor_moves.hpp"

namespace host {

// A colour the pen has not been given in this update (no ink is this: colours take 24 bits).
constexpr uint32_t no_ink = 0xFFFFFFFF;

struct Pen {
    uint32_t foreground = no_ink, background = no_ink;

    bool operator==(const Pen&) const = default;
};

// Upper half block: foreground over background; lower half block: background over foreground;
// full block: foreground only; space: background only. In a cell split otherwise, the "upper"
// glyph covers the quadrants of the upper ink, the "lower" one the others.
enum class Glyph : uint8_t { upper_half, lower_half, space, full_block };

// The glyphs that can show `upper` over `lower`, the likeliest to be cheapest first.
inline std::span<const Glyph> glyphs_for(uint32_t upper, uint32_t lower) {
    static constexpr Glyph two_colours[] = {Glyph::upper_half, Glyph::lower_half};
    // Two halves of one colour are never cheaper than a space or a full block, except where
    // the pen then has that colour twice for the cells after.
    static constexpr Glyph one_colour[] = {Glyph::space, Glyph::full_block, Glyph::upper_half};
    if (upper != lower) return two_colours;
    return one_colour;
}

// The pen once `glyph` has shown `upper` over `lower` with `pen`: the colours it needs set.
inline Pen pen_for(Glyph glyph, uint32_t upper, uint32_t lower, Pen pen) {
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

// The glyph's bytes for a cell of `shape` (CellGrid::shape): an upper or lower "half" is the
// block or quadrant character that covers the shape's quadrants or the others.
inline std::string_view glyph_bytes(Glyph glyph, uint8_t shape = CellGrid::upper_half) {
    // The block and quadrant characters by the quadrants they cover (see CellGrid::shapes).
    static constexpr std::string_view covering[16] = {" ",
                                                      "\xe2\x96\x98",
                                                      "\xe2\x96\x9d",
                                                      "\xe2\x96\x80",
                                                      "\xe2\x96\x96",
                                                      "\xe2\x96\x8c",
                                                      "\xe2\x96\x9e",
                                                      "\xe2\x96\x9b",
                                                      "\xe2\x96\x97",
                                                      "\xe2\x96\x9a",
                                                      "\xe2\x96\x90",
                                                      "\xe2\x96\x9c",
                                                      "\xe2\x96\x84",
                                                      "\xe2\x96\x99",
                                                      "\xe2\x96\x9f",
                                                      "\xe2\x96\x88"};
    switch (glyph) {
        case Glyph::upper_half:
            return covering[shape & 15];
        case Glyph::lower_half:
            return covering[~shape & 15];
        case Glyph::full_block:
            return covering[15];
        case Glyph::space:
            break;
    }
    return " ";
}

// One colour's SGR parameters, in the shortest form that gives exactly that colour.
class ColourCode {
  public:
    ColourCode() = default;
    ColourCode(bool foreground, uint32_t ink, ColourDepth depth);

    std::string_view text() const { return {text_, size_}; }
    size_t size() const { return size_; }

  private:
    void put(std::string_view part);
    void put_number(uint32_t n);

    char text_[16] = {};  // "48;2;255;255;255" at the most
    uint8_t size_ = 0;
};

// Colours' codes, remembered for each of the few inks a picture has.
class ColourCodes {
  public:
    explicit ColourCodes(ColourDepth depth) : depth_(depth) {}
    const ColourCode& foreground(uint32_t ink) { return of(ink).foreground; }
    const ColourCode& background(uint32_t ink) { return of(ink).background; }

  private:
    struct Codes {
        uint32_t ink = no_ink;
        ColourCode foreground, background;
    };
    const Codes& of(uint32_t ink);

    // A table of 2^9 slots, an ink's slot the top bits of its multiplicative hash.
    static constexpr int slot_bits = 9;
    ColourDepth depth_;
    std::array<Codes, size_t{1} << slot_bits> known_{};
};

// The bytes of one SGR sequence setting colours whose parameters take these sizes (0: that
// colour is not set); none at all when neither is.
inline size_t sgr_size(size_t foreground, size_t background) {
    if (foreground == 0 && background == 0) return 0;
    return 3 + foreground + background + (foreground != 0 && background != 0 ? 1 : 0);
}

// Draws the cells of a grid at its place on the screen; columns and rows are the grid's.
class CellWriter {
  public:
    CellWriter(const CellGrid& grid, ColourDepth depth)
        : left_(grid.left),
          top_(grid.top),
          screen_columns_(grid.left + grid.columns + grid.right),
          codes_(depth) {}

    // Draws (column, row) with `glyph`, after moving there if the cursor is elsewhere.
    void draw(int column, int row, Glyph glyph, uint32_t upper, uint32_t lower, uint8_t shape);
    // The whole screen in `ink` (terminals erase in the background colour).
    void erase(uint32_t ink);

    // On the grid; past its right edge, the column after it (or -1 at the screen's edge).
    Cursor cursor() const {
        return {cursor_.row < 0 ? -1 : cursor_.row - top_,
                cursor_.column < 0 ? -1 : cursor_.column - left_};
    }
    Pen pen() const { return pen_; }
    ColourCodes& codes() { return codes_; }
    const std::string& bytes() const { return out_; }

  private:
    int left_, top_, screen_columns_;
    ColourCodes codes_;
    Cursor cursor_;  // on the screen
    Pen pen_;
    std::string out_;
};

}  // namespace host
