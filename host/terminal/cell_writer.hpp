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
// full block: foreground only; space: background only.
enum class Glyph : uint8_t { upper_half, lower_half, space, full_block };

// The glyphs that can show `upper` over `lower`, the likeliest to be cheapest first.
std::span<const Glyph> glyphs_for(uint32_t upper, uint32_t lower);

// The pen once `glyph` has shown `upper` over `lower` with `pen`: the colours it needs set.
Pen pen_for(Glyph glyph, uint32_t upper, uint32_t lower, Pen pen);

std::string_view glyph_bytes(Glyph glyph);

// The sizes of colours' SGR parameters, remembered for each of the few inks a picture has.
class ColourSizes {
  public:
    explicit ColourSizes(ColourDepth depth) : depth_(depth) {}
    // The bytes of the SGR sequence that turns `from` into `to` (none when they are the same).
    size_t change(Pen from, Pen to);

  private:
    struct Sizes {
        uint32_t ink = no_ink;
        uint8_t foreground = 0, background = 0;
    };
    const Sizes& of(uint32_t ink);

    ColourDepth depth_;
    std::array<Sizes, 512> known_{};
};

// The bytes of one SGR sequence setting colours whose parameters take these sizes (0: that
// colour is not set); none at all when neither is.
size_t sgr_size(size_t foreground, size_t background);

class CellWriter {
  public:
    CellWriter(int columns, ColourDepth depth) : columns_(columns), depth_(depth) {}

    // Draws (column, row) with `glyph`, after moving there if the cursor is elsewhere.
    void draw(int column, int row, Glyph glyph, uint32_t upper, uint32_t lower);

    const std::string& bytes() const { return out_; }

    // Where the cursor is once (column, row) has been drawn: autowrap is off, so after the last
    // column it waits at the edge, where the terminals do not agree on its column.
    static Cursor after(int column, int row, int columns) {
        return {row, column + 1 < columns ? column + 1 : -1};
    }

  private:
    int columns_;
    ColourDepth depth_;
    Cursor cursor_;
    Pen pen_;
    std::string out_;
};

}  // namespace host
