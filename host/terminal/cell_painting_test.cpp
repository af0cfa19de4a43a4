#include "host/terminal/cell_painting.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/terminal_screen.hpp"

namespace {

using host::CellGrid;
using host::ColourDepth;

CellGrid grid_of(int columns, int rows, std::vector<uint32_t> inks) {
    CellGrid grid;
    grid.columns = columns;
    grid.rows = rows;
    grid.inks = std::move(inks);
    return grid;
}

// One row of cells, each given as its upper and lower ink.
CellGrid row_of(const std::vector<std::pair<uint32_t, uint32_t>>& cells) {
    std::vector<uint32_t> inks(2 * cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        inks[i] = cells[i].first;
        inks[cells.size() + i] = cells[i].second;
    }
    return grid_of(static_cast<int>(cells.size()), 1, std::move(inks));
}

// What the terminal shows once the update from `shown` to `next` has been played on the cells
// `shown` left there; empty when it shows `next`, else the first difference.
std::string mismatch(const CellGrid& shown, const CellGrid& next, ColourDepth depth) {
    termscreen::Screen screen(
        next.columns, next.rows,
        depth == ColourDepth::true_colour ? termscreen::Inks::rgb : termscreen::Inks::palette);
    // The cells `shown` left there, as drawn whole.
    if (shown.columns == next.columns && shown.rows == next.rows) {
        screen.write(host::paint_cells({}, shown, depth));
    }
    screen.write(host::paint_cells(shown, next, depth));
    if (!screen.error().empty()) return screen.error();
    for (int row = 0; row < next.rows; ++row) {
        for (int column = 0; column < next.columns; ++column) {
            for (int quadrant = 0; quadrant < 4; ++quadrant) {
                if (screen.quadrant(column, row, quadrant) !=
                    next.quadrant(column, row, quadrant)) {
                    return "cell (" + std::to_string(column) + ", " + std::to_string(row) + ")";
                }
            }
        }
    }
    return {};
}

// Random pictures of a few colours, so that cells often share them with their neighbours, each
// followed by one with some of its pixels changed: every glyph, gap and movement comes up.
TEST(CellPainting, TheTerminalShowsExactlyTheNextPicture) {
    struct Depth {
        ColourDepth depth;
        std::vector<uint32_t> colours;
    };
    const Depth depths[] = {
        {ColourDepth::true_colour, {0x102030, 0x405060, 0x000000, 0x5F87AF, 0xFFFF55, 0x080808}},
        {ColourDepth::palette_256, {16, 196, 231, 67, 232}},
        {ColourDepth::palette_16, {0, 9, 14, 7, 3}},
    };
    std::mt19937 random(14);
    for (const Depth& d : depths) {
        for (int round = 0; round < 300; ++round) {
            const int columns = 1 + static_cast<int>(random() % 40);
            const int rows = 1 + static_cast<int>(random() % 4);
            const auto colour = [&] { return d.colours[random() % d.colours.size()]; };
            std::vector<uint32_t> inks(2 * static_cast<size_t>(columns * rows));
            for (uint32_t& ink : inks) ink = colour();
            // Cells split into halves, or (every other round) into quadrants of any shape.
            std::vector<uint8_t> shapes;
            if (round % 2 == 1) {
                for (int i = 0; i < columns * rows; ++i) {
                    shapes.push_back(static_cast<uint8_t>(random() % 16));
                }
            }
            CellGrid shown = grid_of(columns, rows, inks);
            shown.shapes = shapes;
            const unsigned changed_in_8 = 1 + random() % 8;
            for (uint32_t& ink : inks) {
                if (random() % 8 < changed_in_8) ink = colour();
            }
            for (uint8_t& shape : shapes) {
                if (random() % 8 < changed_in_8) shape = static_cast<uint8_t>(random() % 16);
            }
            CellGrid next = grid_of(columns, rows, inks);
            next.shapes = shapes;
            ASSERT_EQ(mismatch(shown, next, d.depth), "") << "round " << round;
            ASSERT_EQ(mismatch({}, next, d.depth), "") << "round " << round << ", all drawn";
            EXPECT_EQ(host::paint_cells(next, next, d.depth), "\x1b[?2026h\x1b[?2026l");
        }
    }
}

// Each case's painting sends a colour only when the pen does not have it, in the shortest form
// that is exactly it, draws each cell by the glyph that needs the fewest colours sent, this
// cell's and the next one's, and crosses unchanged cells by painting them again where that is
// shorter, and by the shortest movement. The painter may find other ways, none longer, and the
// terminal must show the picture exactly.
TEST(CellPainting, SendsFewBytesForTheSamePicture) {
    const std::string upper = "\xe2\x96\x80", lower = "\xe2\x96\x84", full = "\xe2\x96\x88";
    const uint32_t a = 0x102030, b = 0x405060, z = 0x0A0B0C;
    const std::string a_b = "\x1b[38;2;16;32;48;48;2;64;80;96m";
    const std::string b_a = "\x1b[38;2;64;80;96;48;2;16;32;48m";
    const CellGrid blank = row_of({{z, z}, {z, z}, {z, z}, {z, z}, {z, z}, {z, z}, {z, z}});
    const CellGrid plain = row_of({{a, b}, {a, b}, {a, b}, {a, b}, {a, b}, {a, b}, {a, b}});
    struct Case {
        const char* name;
        CellGrid shown, next;
        // One painting of it, between the synchronized update's marks: the painter's may differ
        // but must not be longer.
        std::string as_short_as;
        ColourDepth depth = ColourDepth::true_colour;
    };
    const Case cases[] = {
        {"colours_swapped", blank, row_of({{a, b}, {b, a}, {a, b}, {z, z}, {z, z}, {z, z}, {z, z}}),
         "\x1b[H" + a_b + upper + lower + upper},
        {"one_colour_cells", blank,
         row_of({{a, b}, {b, b}, {a, a}, {a, a}, {z, z}, {z, z}, {z, z}}),
         "\x1b[H" + a_b + upper + " " + full + full},
        {"background_alone", blank,
         row_of({{a, a}, {a, a}, {z, z}, {z, z}, {z, z}, {z, z}, {b, b}}),
         "\x1b[H\x1b[48;2;16;32;48m  \x1b[4C\x1b[48;2;64;80;96m "},
        {"one_colour_changed", plain,
         row_of({{b, a}, {a, a}, {a, b}, {a, b}, {a, b}, {a, b}, {a, b}}),
         "\x1b[H" + b_a + upper + " "},
        {"gap_painted_again", row_of({{b, a}, {b, b}, {b, a}, {a, b}, {a, b}, {a, b}, {a, b}}),
         row_of({{a, b}, {b, b}, {a, b}, {a, b}, {a, b}, {a, b}, {a, b}}),
         "\x1b[H" + a_b + upper + " " + upper},
        {"gap_crossed", plain, row_of({{b, a}, {a, b}, {a, b}, {a, b}, {a, b}, {b, a}, {a, b}}),
         "\x1b[H" + b_a + upper + "\x1b[4C" + upper},
        {"next_row", grid_of(3, 2, {z, z, z, z, z, z, z, z, z, z, z, z}),
         grid_of(3, 2, {z, z, a, z, z, b, a, z, z, b, z, z}),
         "\x1b[1;3H" + a_b + upper + "\r\n" + upper},
        {"palette_forms", plain,
         row_of(
             {{0x000000, 0xD7D7D7}, {0x080808, 0x5F87AF}, {a, b}, {a, b}, {a, b}, {a, b}, {a, b}}),
         "\x1b[H\x1b[38;5;16;48;5;188m" + upper + "\x1b[38;5;232;48;5;67m" + upper},
        {"palette_256",
         {},
         grid_of(2, 1, {196, 16, 16, 196}),
         "\x1b[H\x1b[38;5;196;48;5;16m" + upper + lower,
         ColourDepth::palette_256},
        // Upper red, bright cyan; lower dark grey, black.
        {"palette_16",
         {},
         grid_of(2, 1, {1, 14, 8, 0}),
         "\x1b[H\x1b[90;41m" + lower + "\x1b[96;40m" + upper,
         ColourDepth::palette_16},
    };
    const size_t marks = std::string("\x1b[?2026h\x1b[?2026l").size();
    for (const Case& c : cases) {
        const std::string painted = host::paint_cells(c.shown, c.next, c.depth);
        EXPECT_LE(painted.size(), marks + c.as_short_as.size())
            << c.name << ": " << testing::PrintToString(painted);
        EXPECT_EQ(mismatch(c.shown, c.next, c.depth), "") << c.name;
    }
}

// A grid that does not fill the screen (one bigger than the picture has pixels) is drawn at its
// place, with the screen around it erased in black; an update in the same place sends only what
// changed.
TEST(CellPainting, AGridSmallerThanTheScreenIsDrawnInItsPlaceOnBlack) {
    struct Place {
        int left, top, right, bottom;
    };
    const Place places[] = {{2, 1, 1, 2}, {3, 0, 0, 1}, {0, 2, 2, 0}};
    struct Depth {
        ColourDepth depth;
        termscreen::Inks read_as;
        std::vector<uint32_t> colours;
    };
    const Depth depths[] = {
        {ColourDepth::true_colour, termscreen::Inks::rgb, {0x102030, 0x405060, 0xFFFF55}},
        {ColourDepth::palette_256, termscreen::Inks::palette, {196, 231, 67}},
        {ColourDepth::palette_16, termscreen::Inks::palette, {9, 14, 7}},
    };
    for (const Place& place : places) {
        for (const Depth& d : depths) {
            std::vector<uint32_t> inks(12);
            for (size_t i = 0; i < inks.size(); ++i) inks[i] = d.colours[i * 7 % 3];
            CellGrid next = grid_of(3, 2, inks);
            next.left = place.left;
            next.top = place.top;
            next.right = place.right;
            next.bottom = place.bottom;
            CellGrid changed = next;
            changed.inks[4] = d.colours[(changed.inks[4] == d.colours[0]) ? 1 : 0];
            const int columns = place.left + 3 + place.right, rows = place.top + 2 + place.bottom;
            termscreen::Screen screen(columns, rows, d.read_as);
            const auto expect_shown = [&](const CellGrid& grid) {
                ASSERT_EQ(screen.error(), "");
                for (int row = 0; row < rows; ++row) {
                    for (int column = 0; column < columns; ++column) {
                        const int x = column - place.left, y = row - place.top;
                        const bool inside = x >= 0 && x < 3 && y >= 0 && y < 2;
                        const uint32_t black = host::black_ink(d.depth);
                        EXPECT_EQ(screen.upper(column, row), inside ? grid.upper(x, y) : black)
                            << column << ", " << row;
                        EXPECT_EQ(screen.lower(column, row), inside ? grid.lower(x, y) : black)
                            << column << ", " << row;
                    }
                }
            };
            screen.write(host::paint_cells({}, next, d.depth));
            expect_shown(next);
            const std::string update = host::paint_cells(next, changed, d.depth);
            EXPECT_EQ(update.find("J"), std::string::npos) << update;
            screen.write(update);
            expect_shown(changed);
        }
    }
}

}  // namespace
