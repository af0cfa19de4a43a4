// The DAC's index and component cycling, its six-bit components and the pel mask.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "common/screen/screen.hpp"
#include "pc/machine_test_support.hpp"

namespace {

using Dac = pc::MachineTest;

// Writing the index to 3C7h sets up reading, so this moves the same index that writes through 3C9h
// use.
std::array<uint8_t, 3> read_back(uint8_t index) {
    screen::port_out(0x3C7, index);
    // A braced list is evaluated left to right, so the three reads arrive as red, green, blue.
    return {screen::port_in(0x3C9), screen::port_in(0x3C9), screen::port_in(0x3C9)};
}

TEST_F(Dac, ComponentsAboveSixtyThreeKeepTheirLowSixBits) {
    // The first row expects 64 & 63 = 0, 65 & 63 = 1 and 71 & 63 = 7, so the values wrap instead
    // of stopping at 63.
    const std::array<std::array<uint8_t, 4>, 4> loads{
        {{248, 64, 65, 71}, {1, 63, 0, 1}, {2, 127, 128, 255}, {3, 0x7F, 0x40, 0xC5}}};
    // All four entries are loaded before one is read back, so a load that spilled into a neighbour
    // would show.
    for (const auto& [index, r, g, b] : loads) screen::load_dac_entry(index, r, g, b);
    for (const auto& [index, r, g, b] : loads) {
        const std::array<uint8_t, 3> expected{static_cast<uint8_t>(r & 63),
                                              static_cast<uint8_t>(g & 63),
                                              static_cast<uint8_t>(b & 63)};
        EXPECT_EQ(read_back(index), expected) << int{index};
    }
    EXPECT_EQ(pc::the_pc().vga().dac().entries()[248].green, 1);
}

TEST_F(Dac, IndexAdvancesAfterEveryThirdComponentAndWrapsAt256) {
    screen::port_out(0x3C8, 254);
    for (uint8_t v = 1; v <= 12; ++v) screen::port_out(0x3C9, v);  // entries 254, 255, 0, 1
    // This must come before the read-backs, since each of them sets the index anew.
    EXPECT_EQ(screen::port_in(0x3C8), 2);
    EXPECT_EQ(read_back(254), (std::array<uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(read_back(255), (std::array<uint8_t, 3>{4, 5, 6}));
    EXPECT_EQ(read_back(0), (std::array<uint8_t, 3>{7, 8, 9}));
    EXPECT_EQ(read_back(1), (std::array<uint8_t, 3>{10, 11, 12}));

    // Reading continues across entries too, and 3C7h tells which way the DAC was last set up.
    screen::port_out(0x3C7, 254);
    EXPECT_EQ(screen::port_in(0x3C7), 0x03);
    std::array<uint8_t, 6> six{};
    // Six reads after one index write cross from entry 254 into 255.
    for (auto& v : six) v = screen::port_in(0x3C9);
    EXPECT_EQ(six, (std::array<uint8_t, 6>{1, 2, 3, 4, 5, 6}));
    screen::port_out(0x3C8, 0);
    EXPECT_EQ(screen::port_in(0x3C7), 0x00);
}

TEST_F(Dac, NewIndexRestartsAtRed) {
    // Entry 10 is compared with what it held at the start, so no particular power-on colour is
    // assumed.
    const std::array<uint8_t, 3> before = read_back(10);
    screen::port_out(0x3C8, 10);
    screen::port_out(0x3C9, 50);  // an unfinished entry is dropped
    screen::load_dac_entry(11, 1, 2, 3);
    EXPECT_EQ(read_back(11), (std::array<uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(read_back(10), before);
}

TEST_F(Dac, PelMaskAppliesToEveryPixelIndex) {
    screen::select_video_mode(0x13);
    screen::VideoWindow.write_byte(0, 0xB7);
    // The mask is set after the pixel is written and still changes the picture: 0xB7 & 0x0F =
    // 0x07.
    screen::port_out(0x3C6, 0x0F);
    EXPECT_EQ(frame().picture_at(0, 0), 0x07);
}

}  // namespace
