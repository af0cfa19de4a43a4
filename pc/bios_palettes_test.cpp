// The palettes the mode set loads, against the standard VGA BIOS values.
#include <gtest/gtest.h>

#include <memory>

#include "common/screen/screen.hpp"
#include "pc/machine_test_support.hpp"

namespace {

// Components are ints so that expected values compare and print as numbers.
struct Entry {
    int index, red, green, blue;
};

class BiosPalettes : public pc::MachineTest {
  protected:
    // Reads the DAC of the shared machine, so a mode must have been selected first. The index is
    // added to each failure message to tell which entry was wrong.
    static void expect_dac(const Entry& e) {
        const pc::DacEntry& d = pc::the_pc().vga().dac().entries()[e.index];
        EXPECT_EQ(d.red, e.red) << e.index;
        EXPECT_EQ(d.green, e.green) << e.index;
        EXPECT_EQ(d.blue, e.blue) << e.index;
    }
};

TEST_F(BiosPalettes, Mode13hDefaultDac) {
    screen::select_video_mode(0x13);
    // The samples sit where an indexing slip would show: the ends of the two 16-entry blocks, the
    // phase changes of the first ring (32, 40, 44, 48, 52), the first entry of each ring, and the
    // black tail from 248. Entry 77 is ring 1, step 21: phase 5 with k = 1, so green has fallen to
    // 0x37.
    const Entry entries[] = {
        {0, 0x00, 0x00, 0x00},   {1, 0x00, 0x00, 0x2A},   {6, 0x2A, 0x15, 0x00},
        {7, 0x2A, 0x2A, 0x2A},   {8, 0x15, 0x15, 0x15},   {14, 0x3F, 0x3F, 0x15},
        {15, 0x3F, 0x3F, 0x3F},  {16, 0x00, 0x00, 0x00},  {17, 0x05, 0x05, 0x05},
        {23, 0x18, 0x18, 0x18},  {28, 0x2D, 0x2D, 0x2D},  {31, 0x3F, 0x3F, 0x3F},
        {32, 0x00, 0x00, 0x3F},  {33, 0x10, 0x00, 0x3F},  {37, 0x3F, 0x00, 0x2F},
        {40, 0x3F, 0x00, 0x00},  {44, 0x3F, 0x3F, 0x00},  {48, 0x00, 0x3F, 0x00},
        {52, 0x00, 0x3F, 0x3F},  {55, 0x00, 0x10, 0x3F},  {56, 0x1F, 0x1F, 0x3F},
        {77, 0x1F, 0x37, 0x3F},  {80, 0x2D, 0x2D, 0x3F},  {104, 0x00, 0x00, 0x1C},
        {112, 0x1C, 0x00, 0x00}, {128, 0x0E, 0x0E, 0x1C}, {152, 0x14, 0x14, 0x1C},
        {176, 0x00, 0x00, 0x10}, {200, 0x08, 0x08, 0x10}, {224, 0x0B, 0x0B, 0x10},
        {247, 0x0B, 0x0C, 0x10}, {248, 0x00, 0x00, 0x00}, {255, 0x00, 0x00, 0x00},
    };
    for (const Entry& e : entries) expect_dac(e);
    const auto& dac = pc::the_pc().vga().dac().entries();
    for (int i = 16; i < 32; ++i) {
        EXPECT_EQ(dac[i].red, dac[i].green);
        EXPECT_EQ(dac[i].green, dac[i].blue);
        // Entry 16 is skipped because its predecessor, entry 15, is white and not part of the grey
        // ramp.
        if (i > 16) {
            EXPECT_GT(dac[i].red, dac[i - 1].red);
        }
    }
}

// In these modes a colour passes through two tables: the attribute palette turns 6 into 0x14, and
// DAC entry 0x14 holds brown. Both steps are checked separately, then together through a rendered
// frame.
TEST_F(BiosPalettes, SixteenColourModesShowBrownAndWhiteThroughAttributeAndDac) {
    for (uint8_t mode : {uint8_t{0x12}, uint8_t{0x03}}) {
        screen::select_video_mode(mode);
        const auto& regs = pc::the_pc().vga().regs();
        const uint8_t expected_palette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                              0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
        for (int i = 0; i < 16; ++i) EXPECT_EQ(regs.ac[i], expected_palette[i]) << i;
        expect_dac({0x14, 0x2A, 0x15, 0x00});
        expect_dac({0x3F, 0x3F, 0x3F, 0x3F});
        expect_dac({0x07, 0x2A, 0x2A, 0x2A});
        expect_dac({0x38, 0x15, 0x15, 0x15});
        expect_dac({0x3C, 0x3F, 0x15, 0x15});
    }
    // The loop ends in text mode 0x03, where pixel writes draw nothing, so the graphics mode is
    // selected again.
    screen::select_video_mode(0x12);
    screen::bios_pixel(0, 0, 6);
    screen::bios_pixel(1, 0, 15);
    const pc::Frame& f = frame();
    // The frame's pixel value indexes the frame's own DAC copy, so this checks the colour that is
    // finally shown.
    const pc::DacEntry brown = f.dac[f.at(0, 0)];
    const pc::DacEntry white = f.dac[f.at(1, 0)];
    EXPECT_EQ((std::array<int, 3>{brown.red, brown.green, brown.blue}),
              (std::array<int, 3>{0x2A, 0x15, 0x00}));
    EXPECT_EQ((std::array<int, 3>{white.red, white.green, white.blue}),
              (std::array<int, 3>{0x3F, 0x3F, 0x3F}));
}

}  // namespace
