// DOS services on the machine: console output to the host and into the screen, interrupt
// vectors in the real vector table, termination; and the pictures kept for screenshots.
#include <gtest/gtest.h>

#include <memory>

#include "common/screen/screen.hpp"
#include "pc/machine.hpp"
#include "pc/machine_test_support.hpp"
#include "pc/rom_font_glyphs.hpp"

namespace {

using Dos = pc::MachineTest;

TEST_F(Dos, ConsoleBytesGoToTheHostUnchangedAndIntoTheGraphicsScreen) {
    screen::select_video_mode(0x13);
    const std::string line = "Runtime error 205 at 0000:0000.\r\n";
    for (char ch : line) pc::the_pc().dos_console_out(static_cast<uint8_t>(ch));
    pc::the_pc().dos_console_out(0xFF);  // console input request: nothing written
    EXPECT_EQ(link.console, line);

    const pc::Frame& f = frame();
    for (size_t i = 0; i + 3 < line.size(); ++i) {
        const auto& glyph = pc::rom_font_glyphs[static_cast<uint8_t>(line[i])];
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const bool lit = (glyph[y] >> (7 - x)) & 1;
                ASSERT_EQ(f.picture_at(static_cast<int>(8 * i) + x, y), lit ? 7 : 0)
                    << "char " << i << " at " << x << "," << y;
            }
        }
    }
    // CR LF left the cursor at the start of the second row.
    EXPECT_EQ(pc::the_pc().system_memory().read_word(pc::bda::cursor_position), 0x0100);
}

TEST_F(Dos, TeletypeScrollsAtTheBottomOfTextAndGraphicsScreens) {
    for (uint8_t mode : {uint8_t{0x03}, uint8_t{0x13}, uint8_t{0x12}}) {
        screen::select_video_mode(mode);
        pc::Machine& machine = pc::the_pc();
        machine.bios_teletype('X', 15);
        const int rows = machine.system_memory().read(pc::bda::rows_minus_one) + 1;
        for (int i = 0; i < rows; ++i) machine.bios_teletype('\n');
        machine.bios_teletype('\r');
        // The X went up off the screen; the cursor is on the last row (each mode's cells
        // take 16 lines of the display).
        const pc::Frame& f = frame();
        for (int y = 0; y < f.height - 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                ASSERT_EQ(f.at(x, y), 0) << int{mode} << " at " << x << "," << y;
            }
        }
        EXPECT_EQ(machine.system_memory().read(pc::bda::cursor_position + 1), rows - 1);
    }
}

TEST_F(Dos, TeletypeScrollMovesTheScreenUpOneRow) {
    screen::select_video_mode(0x12);
    pc::Machine& machine = pc::the_pc();
    machine.bios_teletype('\n');
    machine.bios_teletype('H', 12);  // row 1
    for (int i = 0; i < 29; ++i) machine.bios_teletype('\n');
    const pc::Frame& f = frame();
    const auto& glyph = pc::rom_font_glyphs['H'];
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool lit = (glyph[y / 2] >> (7 - x)) & 1;
            ASSERT_EQ(f.at(x, y), lit ? 0x3C : 0) << x << "," << y;
        }
    }
}

TEST_F(Dos, VectorsLiveInTheInterruptTableAtAddressZero) {
    pc::Machine& machine = pc::the_pc();
    const uint32_t timer = machine.dos_get_vector(0x08);
    EXPECT_EQ(timer >> 16, 0xF000u);
    machine.dos_set_vector(0x23, 0x12345678);
    EXPECT_EQ(machine.dos_get_vector(0x23), 0x12345678u);
    // Offset first, then segment, little-endian, at 4 x number.
    EXPECT_EQ(machine.read_byte(0, 0x23 * 4), 0x78);
    EXPECT_EQ(machine.read_byte(0, 0x23 * 4 + 3), 0x12);
    machine.write_byte(0, 0x00 * 4, 0xAA);
    EXPECT_EQ(machine.dos_get_vector(0x00) & 0xFF, 0xAAu);
}

TEST_F(Dos, TerminateUnwindsWithTheExitCode) {
    try {
        pc::the_pc().dos_terminate(205);
        FAIL() << "returned";
    } catch (const pc::ProgramEnd& end) {
        EXPECT_EQ(end.code, 205);
    }
}

TEST_F(Dos, RomHoldsTheFontAtFA6EAndCannotBeWritten) {
    for (int code : {0x20, 0x41, 0x7E}) {
        for (uint16_t row = 0; row < 8; ++row) {
            EXPECT_EQ(screen::rom_font_row(static_cast<int16_t>(code), row),
                      pc::rom_font_glyphs[static_cast<size_t>(code)][row]);
        }
    }
    pc::the_pc().write_byte(0xF000, 0xFA6E + 8 * 'A', 0x00);
    EXPECT_EQ(screen::rom_font_row('A', 0), pc::rom_font_glyphs['A'][0]);
    // A code with its top bit set, widened with its sign, reads below the table.
    EXPECT_EQ(screen::rom_font_row(-1, 3), pc::the_pc().read_byte(0xF000, 0xFA6E - 8 + 3));
}

TEST_F(Dos, ScreenshotPictureIsTheLastGraphicsDisplay) {
    auto picture = std::make_unique<pc::Frame>();
    EXPECT_FALSE(pc::the_pc().graphics_picture(*picture));

    screen::select_video_mode(0x13);
    screen::VideoWindow.write_byte(5, 33);
    ASSERT_TRUE(pc::the_pc().graphics_picture(*picture));
    EXPECT_EQ(picture->picture_at(5, 0), 33);

    screen::select_video_mode(0x03);  // the picture taken just before this switch stays
    pc::the_pc().write_byte(0xA000, 5, 1);
    ASSERT_TRUE(pc::the_pc().graphics_picture(*picture));
    EXPECT_TRUE(picture->graphics);
    EXPECT_EQ(picture->width, 320);
    EXPECT_EQ(picture->picture_at(5, 0), 33);

    screen::select_video_mode(0x12);
    screen::bios_pixel(1, 1, 2);
    ASSERT_TRUE(pc::the_pc().graphics_picture(*picture));
    EXPECT_EQ(picture->width, 640);
    EXPECT_EQ(picture->at(1, 1), 2);
}

}  // namespace
