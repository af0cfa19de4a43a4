#include "host/terminal/cell_picture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using host::ColourDepth;

// 320 x 200 shown as 80 x 50 blocks of 4 x 4, each block's colour (x + y) % 256, with
// DAC entry i = (i % 64, 63 - i % 64, i / 4).
std::unique_ptr<pc::Frame> block_frame() {
    auto frame = std::make_unique<pc::Frame>();
    frame->width = 320;
    frame->height = 400;
    frame->lines_doubled = true;
    frame->graphics = true;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 320; ++x) {
            frame->pixels[static_cast<size_t>(y * 320 + x)] =
                static_cast<uint8_t>((x / 4 + y / 8) % 256);
        }
    }
    for (int i = 0; i < 256; ++i) {
        frame->dac[static_cast<size_t>(i)] = {static_cast<uint8_t>(i % 64),
                                              static_cast<uint8_t>(63 - i % 64),
                                              static_cast<uint8_t>(i / 4)};
    }
    return frame;
}

uint32_t rgb_of(const pc::Frame& frame, int index) {
    const pc::DacEntry& e = frame.dac[static_cast<size_t>(index)];
    auto widen = [](uint8_t c) { return static_cast<uint32_t>((c << 2) | (c >> 4)); };
    return widen(e.red) << 16 | widen(e.green) << 8 | widen(e.blue);
}

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(CellPicture, BlockLayoutLandsOnEightyByTwentyFiveCells) {
    const auto frame = block_frame();
    const host::CellGrid grid = host::sample_cells(*frame, 80, 25, ColourDepth::true_colour);
    ASSERT_EQ(grid.columns, 80);
    ASSERT_EQ(grid.rows, 25);
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            ASSERT_EQ(grid.upper(column, row), rgb_of(*frame, (column + 2 * row) % 256));
            ASSERT_EQ(grid.lower(column, row), rgb_of(*frame, (column + 2 * row + 1) % 256));
        }
    }
}

TEST(CellPicture, SquarePixelsAreCentredWithBlackBars) {
    auto frame = std::make_unique<pc::Frame>();
    frame->width = 640;
    frame->height = 480;
    frame->graphics = true;
    std::fill(frame->pixels.begin(), frame->pixels.begin() + 640 * 480, uint8_t{15});
    frame->dac[15] = {63, 63, 63};
    const host::CellGrid grid = host::sample_cells(*frame, 80, 25, ColourDepth::true_colour);
    // 9.6 pixels per half cell: 66 columns of picture, 7 of black each side.
    for (int column = 0; column < 80; ++column) {
        const uint32_t expected = column >= 7 && column < 73 ? 0xFFFFFFu : 0u;
        EXPECT_EQ(grid.upper(column, 12), expected) << column;
        EXPECT_EQ(grid.lower(column, 0), expected) << column;
    }
}

TEST(CellPicture, OnlyChangedCellsAreWrittenInsideOneSynchronizedUpdate) {
    const auto frame = block_frame();
    const host::CellGrid first = host::sample_cells(*frame, 80, 25, ColourDepth::true_colour);
    const std::string all = host::paint_cells({}, first, ColourDepth::true_colour);
    EXPECT_EQ(all.rfind("\x1b[?2026h\x1b[1;1H\x1b[38;", 0), 0u);
    EXPECT_EQ(count(all, "\xe2\x96\x80"), 2000u);
    EXPECT_EQ(all.substr(all.size() - 8), "\x1b[?2026l");

    EXPECT_EQ(host::paint_cells(first, first, ColourDepth::true_colour), "\x1b[?2026h\x1b[?2026l");

    host::CellGrid next = first;
    next.inks[next.index(9, 8)] = 0x102030;   // cell (9, 4), upper half
    next.inks[next.index(10, 9)] = 0x102030;  // cell (10, 4), lower half
    next.inks[next.index(10, 8)] = 0x102030;
    next.inks[next.index(9, 9)] = 0x102030;
    EXPECT_EQ(host::paint_cells(first, next, ColourDepth::true_colour),
              "\x1b[?2026h\x1b[5;10H\x1b[38;2;16;32;48;48;2;16;32;48m"
              "\xe2\x96\x80\xe2\x96\x80\x1b[?2026l");
}

// One row of cells, each given as its upper and lower ink.
host::CellGrid row_of(const std::vector<std::pair<uint32_t, uint32_t>>& cells) {
    host::CellGrid grid;
    grid.columns = static_cast<int>(cells.size());
    grid.rows = 1;
    grid.inks.resize(2 * cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        grid.inks[i] = cells[i].first;
        grid.inks[cells.size() + i] = cells[i].second;
    }
    return grid;
}

// Each colour is sent only when it differs from the one before, in the shortest form that is
// exactly it; the cursor crosses unchanged cells by painting them again where that is shorter.
TEST(CellPicture, PaintsWithTheFewestBytesForTheSamePicture) {
    const std::string block = "\xe2\x96\x80";
    const uint32_t a = 0x102030, b = 0x405060;
    const host::CellGrid plain = row_of({{a, b}, {a, b}, {a, b}, {a, b}, {a, b}, {a, b}, {a, b}});
    struct Case {
        const char* name;
        host::CellGrid shown, next;
        std::string expected;  // between the synchronized update's marks
    };
    const Case cases[] = {
        {"one_colour_changed", plain,
         row_of({{b, a}, {a, a}, {a, b}, {a, b}, {a, b}, {a, b}, {a, b}}),
         "\x1b[1;1H\x1b[38;2;64;80;96;48;2;16;32;48m" + block + "\x1b[38;2;16;32;48m" + block},
        {"gap_painted_again", row_of({{b, a}, {a, b}, {b, a}, {a, b}, {a, b}, {a, b}, {a, b}}),
         plain, "\x1b[1;1H\x1b[38;2;16;32;48;48;2;64;80;96m" + block + block + block},
        {"gap_crossed", plain, row_of({{b, a}, {a, b}, {a, b}, {a, b}, {a, b}, {b, a}, {a, b}}),
         "\x1b[1;1H\x1b[38;2;64;80;96;48;2;16;32;48m" + block + "\x1b[4C" + block},
        {"palette_forms", plain,
         row_of(
             {{0x000000, 0xD7D7D7}, {0x080808, 0x5F87AF}, {a, b}, {a, b}, {a, b}, {a, b}, {a, b}}),
         "\x1b[1;1H\x1b[38;5;16;48;5;188m" + block + "\x1b[38;5;232;48;5;67m" + block},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::paint_cells(c.shown, c.next, ColourDepth::true_colour),
                  "\x1b[?2026h" + c.expected + "\x1b[?2026l")
            << c.name;
    }
}

TEST(CellPicture, TwoHundredFiftySixColours) {
    struct Case {
        uint8_t r, g, b, expected;
    };
    for (const Case& c : {Case{0, 0, 0, 16}, Case{255, 0, 0, 196}, Case{255, 255, 255, 231},
                          Case{128, 128, 128, 244}, Case{95, 135, 175, 67}, Case{8, 8, 9, 232},
                          Case{0, 0, 40, 233}}) {
        EXPECT_EQ(host::nearest_256(c.r, c.g, c.b), c.expected)
            << int{c.r} << "," << int{c.g} << "," << int{c.b};
    }
    host::CellGrid grid;
    grid.columns = 1;
    grid.rows = 1;
    grid.inks = {196, 16};
    EXPECT_EQ(host::paint_cells({}, grid, ColourDepth::palette_256),
              "\x1b[?2026h\x1b[1;1H\x1b[38;5;196;48;5;16m\xe2\x96\x80\x1b[?2026l");
}

TEST(CellPicture, ColourDepthFollowsWhatTheTerminalSaysItShows) {
    struct Case {
        const char* colorterm;
        const char* term;
        ColourDepth depth;
    };
    const Case cases[] = {
        {"truecolor", "xterm-256color", ColourDepth::true_colour},
        {"24bit", "linux", ColourDepth::true_colour},
        {"256color", "xterm-256color", ColourDepth::palette_256},
        {"", "tmux-256color", ColourDepth::palette_256},
        {nullptr, "xterm", ColourDepth::palette_256},
        {nullptr, nullptr, ColourDepth::palette_256},
        {nullptr, "linux", ColourDepth::palette_16},
        {nullptr, "vt100", ColourDepth::palette_16},
        {"", "vt220", ColourDepth::palette_16},
        {nullptr, "ansi", ColourDepth::palette_16},
        {nullptr, "rxvt-16color", ColourDepth::palette_16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::colour_depth_from(c.colorterm, c.term), c.depth)
            << (c.colorterm ? c.colorterm : "(unset)") << " " << (c.term ? c.term : "(unset)");
    }
}

TEST(CellPicture, SixteenColoursAreThePlainConsolesOwnCodes) {
    EXPECT_EQ(host::nearest_16(0, 0, 0), 0);
    EXPECT_EQ(host::nearest_16(170, 85, 0), 3);     // the PC's brown
    EXPECT_EQ(host::nearest_16(250, 60, 60), 9);    // bright red
    EXPECT_EQ(host::nearest_16(200, 200, 200), 7);  // light grey
    host::CellGrid grid;
    grid.columns = 2;
    grid.rows = 1;
    grid.inks = {1, 14, 8, 0};  // upper red, bright cyan; lower dark grey, black
    EXPECT_EQ(host::paint_cells({}, grid, ColourDepth::palette_16),
              "\x1b[?2026h\x1b[1;1H\x1b[31;100m\xe2\x96\x80\x1b[96;40m\xe2\x96\x80\x1b[?2026l");
}

}  // namespace
