#include "firead/scroller.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "firead/memory_image.hpp"
#include "firead/testing/fake_screen.hpp"

namespace firead {
namespace {

using GlyphRows = std::array<uint8_t, 8>;

// The test's font, indexed by the code's low byte.
std::array<GlyphRows, 256> test_font{};
uint8_t test_font_row(int16_t code, uint16_t row) {
    return test_font[static_cast<uint8_t>(code)][row];
}

constexpr GlyphRows solid{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr uint16_t untouched = 0x1234;

class Scroller : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_text_ = AdText;
        fake_screen::reset();
        fake_screen::state().font = test_font_row;
        test_font = {};
    }
    void TearDown() override { AdText = saved_text_; }

    // Every printable character but the space drawn solid.
    static void solid_font_for_text() {
        for (int code = 0x21; code <= 0x7E; ++code) test_font[static_cast<size_t>(code)] = solid;
    }
    static void fill_show_grid() { ShowGrid.fill(untouched); }
    static uint16_t show(int row, int column) { return ShowGrid[row * grid_columns + column]; }
    static int touched_cells() {
        return static_cast<int>(std::count_if(ShowGrid.begin(), ShowGrid.end(),
                                              [](uint16_t cell) { return cell != untouched; }));
    }

  private:
    std::array<char, ad_text_length> saved_text_{};
};

TEST_F(Scroller, GlyphShadesBrightenPerLitPixelUpTo255) {
    AdText[5] = '#';
    test_font['#'] = solid;
    test_font['/'] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};  // bit 7 is the left pixel
    AdText[6] = '/';
    build_glyph_shades();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int n = 8 * y + x + 1;  // the n-th lit pixel of the solid glyph
            EXPECT_EQ(GlyphShades[x][y][5], std::min(210 + n, 255)) << x << "," << y;
            EXPECT_EQ(GlyphShades[x][y][6], x == y ? 211 + y : 0) << x << "," << y;
        }
    EXPECT_EQ(GlyphShades[3][5][5], 254);  // 44th lit pixel
    EXPECT_EQ(GlyphShades[4][5][5], 255);  // 45th
}

TEST_F(Scroller, GlyphShadesReadTheFontWithSignWidenedCodesForEveryIndex) {
    test_font[' '] = {0, 0, 0, 0x01, 0, 0, 0, 0};
    AdText[1] = static_cast<char>(0xC1);
    build_glyph_shades();
    const auto& codes = fake_screen::state().font_codes;
    ASSERT_EQ(codes.size(), 3088u);
    EXPECT_EQ(codes[8], -63);  // C1h widened with its sign
    EXPECT_EQ(codes[8 * 14], 'E');
    EXPECT_EQ(GlyphShades[7][3][0], 211);  // character 0 is built though never drawn
    EXPECT_EQ(GlyphShades[6][3][0], 0);
}

TEST_F(Scroller, AdvanceMovesOneBlockAndWrapsToMinus100) {
    struct Case {
        ScrollState before, after;
    };
    const Case cases[] = {
        {{1, -100}, {1, -99}}, {{1, 6}, {1, 7}},      {{1, 7}, {2, 0}},
        {{374, 7}, {375, 0}},  {{375, 7}, {1, -100}}, {{200, 9}, {201, 0}},
    };
    for (const Case& k : cases) {
        ScrollState scroll = k.before;
        advance_scroll(scroll);
        EXPECT_EQ(scroll.first_char, k.after.first_char) << k.before.first_char;
        EXPECT_EQ(scroll.pixel_offset, k.after.pixel_offset) << k.before.first_char;
    }
}

TEST_F(Scroller, ACycleLasts3100FramesWith134FramesShowingNoText) {
    solid_font_for_text();
    build_glyph_shades();
    // Frame 1 reaches (374, 7), the last frame showing part of character 374; frame 10 wraps.
    ScrollState scroll{374, 6};
    for (int frame = 1; frame <= 3100; ++frame) {
        advance_scroll(scroll);
        if (frame == 10) {
            EXPECT_EQ(scroll.first_char, 1);
            EXPECT_EQ(scroll.pixel_offset, -100);
        }
        fill_show_grid();
        overlay_text(scroll);
        EXPECT_EQ(touched_cells() == 0, frame <= 134) << "frame " << frame;
        if (frame == 135) {  // 125 frames after the wrap character 14 reaches block column 79
            EXPECT_EQ(scroll.first_char, 4);
            EXPECT_EQ(scroll.pixel_offset, 1);
            EXPECT_NE(show(6, 79), untouched);
            EXPECT_EQ(show(6, 78), untouched);
        }
    }
    EXPECT_EQ(scroll.first_char, 374);
    EXPECT_EQ(scroll.pixel_offset, 6);
}

TEST_F(Scroller, OverlayKeepsColumnZeroClearAndReachesColumn79) {
    AdText.fill('X');
    test_font['X'] = solid;
    build_glyph_shades();
    struct Case {
        int16_t pixel_offset;
        int first_column, last_column;
    };
    // Offset 0: the first character's column 0 lands on block column 0 and is not drawn, and the
    // 11th character is wholly off the right edge. Offset 7: the 11th shows columns 0-6 at 73-79.
    for (const Case k : {Case{0, 1, 79}, Case{7, 1, 79}, Case{-75, 75, 79}}) {
        fill_show_grid();
        overlay_text({100, k.pixel_offset});
        for (int column = 0; column < grid_columns; ++column) {
            const bool drawn = column >= k.first_column && column <= k.last_column;
            EXPECT_EQ(show(6, column) != untouched, drawn) << k.pixel_offset << " " << column;
            EXPECT_EQ(show(14, column), drawn ? shadow_shade : untouched) << column;
        }
        EXPECT_EQ(show(5, 40), untouched);
        EXPECT_EQ(show(15, 40), untouched);
    }
    fill_show_grid();
    overlay_text({100, 7});
    EXPECT_EQ(show(6, 73), 0xFFD3);  // 11th character, column 0: 1st lit pixel, sign-widened 211
    EXPECT_EQ(show(6, 79), 0xFFD9);  // its column 6
}

TEST_F(Scroller, ShadowsStayOnlyUnderTheLowestLitPixelOfAStroke) {
    AdText.fill(' ');
    AdText[50] = '|';
    test_font['|'] = {0x00, 0x00, 0x10, 0x10, 0x10, 0x10, 0x00, 0x18};  // x = 3; rows 2-5 and 7
    build_glyph_shades();
    fill_show_grid();
    overlay_text({50, 0});  // character 50's column x lands on block column x
    for (int row = 0; row < show_rows; ++row) {
        const int expected = row >= 8 && row <= 11    ? 0xFF00 | (211 + row - 8)
                             : row == 12 || row == 14 ? shadow_shade
                             : row == 13              ? 0xFFD7
                                                      : untouched;
        EXPECT_EQ(show(row, 3), expected) << "row " << row;
    }
    EXPECT_EQ(show(13, 4), 0xFFD8);
    EXPECT_EQ(show(14, 4), shadow_shade);
    EXPECT_EQ(touched_cells(), 7 + 2);  // column 3: rows 8-14; column 4: rows 13-14
}

}  // namespace
}  // namespace firead
