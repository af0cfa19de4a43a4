#include "pc/rom_font_glyphs.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string_view>

namespace {

using pc::rom_font_glyphs;

constexpr int first_printable = 0x20;
constexpr int last_printable = 0x7E;

bool blank(int code) {
    for (uint8_t row : rom_font_glyphs[static_cast<std::size_t>(code)]) {
        if (row != 0) return false;
    }
    return true;
}

uint8_t row_of(int code, int row) {
    return rom_font_glyphs[static_cast<std::size_t>(code)][static_cast<std::size_t>(row)];
}

TEST(RomFontGlyphs, NulAndSpaceAreBlankEveryOtherPrintableCodeIsLit) {
    EXPECT_TRUE(blank(0x00));
    EXPECT_TRUE(blank(0x20));
    for (int code = first_printable + 1; code <= last_printable; ++code) {
        EXPECT_FALSE(blank(code)) << "code " << code;
    }
}

TEST(RomFontGlyphs, NoTwoPrintableGlyphsAreAlike) {
    std::set<std::array<uint8_t, 8>> seen;
    for (int code = first_printable; code <= last_printable; ++code) {
        EXPECT_TRUE(seen.insert(rom_font_glyphs[static_cast<std::size_t>(code)]).second)
            << "code " << code << " repeats an earlier glyph";
    }
}

// Letters and digits sit in the top seven rows and the left seven columns, so that neighbours
// in a line of text stay apart; only the descenders reach the bottom row.
TEST(RomFontGlyphs, LettersAndDigitsLeaveTheSpacingRowAndColumnDark) {
    constexpr std::string_view descenders = "gjpqy";
    for (int code = first_printable; code <= last_printable; ++code) {
        if (!std::isalnum(code)) continue;
        for (int row = 0; row < 8; ++row) {
            EXPECT_EQ(row_of(code, row) & 0x01, 0) << "code " << code << " row " << row;
        }
        const bool descends = descenders.find(static_cast<char>(code)) != std::string_view::npos;
        EXPECT_EQ(row_of(code, 7) != 0, descends) << "code " << code;
    }
}

// Bit 7 is the leftmost pixel and row 0 the top: a rising stroke is lit top right and
// bottom left, and the underscore fills only the bottom row.
TEST(RomFontGlyphs, BitSevenIsLeftAndRowZeroIsTop) {
    EXPECT_NE(row_of('/', 0) & 0x02, 0);
    EXPECT_EQ(row_of('/', 0) & 0x80, 0);
    EXPECT_NE(row_of('/', 6) & 0x80, 0);
    for (int row = 0; row < 7; ++row) EXPECT_EQ(row_of('_', row), 0) << "row " << row;
    EXPECT_EQ(row_of('_', 7), 0xFF);
}

}  // namespace
