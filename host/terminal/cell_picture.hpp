#pragma once
// The picture as terminal cells, two pixels each, one over the other. Pixels keep (nearly)
// equal steps across and down, so the 80 x 50 blocks of a 320 x 200 picture land exactly on
// 80 x 25 cells.
#include <cstdint>
#include <vector>

#include "pc/frame.hpp"

namespace host {

enum class ColourDepth { true_colour, palette_256, palette_16 };

// COLORTERM=truecolor or 24bit announce true colour; a plain console's TERM (linux, vt100 and
// the other vt types, ansi, cons25, any *-16color) gets its 16 colours; anything else gets the
// 256 colours. Either may be null.
ColourDepth colour_depth_from(const char* colorterm, const char* term);

// The nearest of the 16 colours of a plain console, numbered as SGR 30-37 and 90-97 number
// them: the PC's text-mode colours.
uint8_t nearest_16(uint8_t red, uint8_t green, uint8_t blue);

// The colour of the 256-colour palette (its 6 x 6 x 6 cube and 24 greys) that looks nearest.
uint8_t nearest_256(uint8_t red, uint8_t green, uint8_t blue);

// The number of the colour of that palette that is exactly 0xRRGGBB, or -1. Numbers 0 to 15 are
// left out: terminals let their users choose those.
int exact_palette_number(uint32_t rgb);

// Black, as an ink of `depth`: the colour around the picture.
uint32_t black_ink(ColourDepth depth);

struct CellGrid {
    int columns = 0, rows = 0;
    // Two inks a cell, row-major over columns x (2 * rows), the upper and the lower: 0xRRGGBB
    // in true colour, a palette number in 256 or 16 colours.
    std::vector<uint32_t> inks;
    // Which quadrants of each cell show its upper ink, the rest its lower one (1 upper left,
    // 2 upper right, 4 lower left, 8 lower right); empty where every cell is split into its
    // upper and lower halves.
    std::vector<uint8_t> shapes;
    // Where the grid lies on the screen: the cells the screen has beyond it on each side, all
    // black (0: the grid reaches that edge).
    int left = 0, top = 0, right = 0, bottom = 0;
    // Whole rows of the screen under the picture, black (those of the grid and beyond it).
    int rows_below_picture = 0;

    bool fills_screen() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // The ink of quadrant `quadrant` (0 upper left, 1 upper right, 2 lower left, 3 lower right).
    uint32_t quadrant(int column, int row, int quadrant) const {
        return (shape(column, row) >> quadrant & 1) != 0 ? upper(column, row) : lower(column, row);
    }
    bool same_place(const CellGrid& other) const {
        return columns == other.columns && rows == other.rows && left == other.left &&
               top == other.top && right == other.right && bottom == other.bottom;
    }

    static constexpr uint8_t upper_half = 3;
    uint8_t shape(int column, int row) const {
        return shapes.empty() ? upper_half
                              : shapes[static_cast<size_t>(row) * static_cast<size_t>(columns) +
                                       static_cast<size_t>(column)];
    }
    uint32_t upper(int column, int row) const { return inks[index(column, 2 * row)]; }
    uint32_t lower(int column, int row) const { return inks[index(column, 2 * row + 1)]; }
    size_t index(int column, int half_row) const {
        return static_cast<size_t>(half_row) * static_cast<size_t>(columns) +
               static_cast<size_t>(column);
    }
};

// Fits the frame's picture into a screen of columns x rows cells, centred on black. The grid
// has no more cells than the picture has pixels, whatever the screen's size: a picture pixel
// takes one half cell at most, and a screen bigger than that holds the grid in its middle.
// Each cell shows the area of the picture it covers in two inks, over its halves or its
// quadrants, split where the two colours (each the middle of its quadrants' means) come nearest
// to the area's pixels (in 16 colours, whose consoles' fonts may lack quadrants, over its halves
// only): an area of one colour in that colour alone, a line thinner than a quadrant in its share
// of the area, never a quadrant with anything in it black.
CellGrid sample_cells(const pc::Frame& frame, int columns, int rows, ColourDepth depth);

}  // namespace host
