// The VGA as programs drive it: mode 13h bytes, the 80 x 50 block layout made from register
// writes alone, the graphics controller's write and read modes, and text mode from the font.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "common/screen/screen.hpp"
#include "pc/machine_test_support.hpp"
#include "pc/rom_font_glyphs.hpp"

namespace {

using screen::VideoWindow;

using Vga = pc::MachineTest;

TEST_F(Vga, Mode13hByteAtYTimes320PlusXIsPixelXY) {
    screen::select_video_mode(0x13);
    const std::array<std::array<int, 3>, 5> points{
        {{0, 0, 1}, {319, 0, 2}, {0, 199, 3}, {319, 199, 4}, {123, 77, 250}}};
    for (const auto& [x, y, colour] : points) {
        VideoWindow.write_byte(static_cast<uint16_t>(y * 320 + x), static_cast<uint8_t>(colour));
    }
    const pc::Frame& f = frame();
    ASSERT_EQ(f.width, 320);
    ASSERT_EQ(f.picture_height(), 200);
    EXPECT_TRUE(f.lines_doubled);
    EXPECT_TRUE(f.graphics);
    for (const auto& [x, y, colour] : points) {
        EXPECT_EQ(f.picture_at(x, y), colour) << x << "," << y;
        EXPECT_EQ(f.at(x, 2 * y + 1), colour);
    }
    EXPECT_EQ(f.picture_at(1, 0), 0);
    // Bytes 64,000 and beyond are in memory but not shown.
    VideoWindow.write_byte(64000, 9);
    EXPECT_EQ(VideoWindow.read_byte(64000), 9);
    EXPECT_EQ(frame().picture_at(0, 199), 3);
}

// The register writes of the fire display, exactly as that program makes them.
void setup_block_display() {
    screen::disable_interrupts();
    screen::write_vga_register(0x3C4, uint16_t{0x0604});
    screen::write_vga_register(0x3C4, uint16_t{0x0F02});
    screen::write_vga_register(0x3D4, uint16_t{0x0014});
    screen::write_vga_register(0x3D4, uint16_t{0xE317});
    screen::port_out(0x3D4, 0x09);
    const uint8_t max_scan = screen::port_in(0x3D5);
    screen::port_out(0x3D5, static_cast<uint8_t>((max_scan & 0xE0) | 0x07));
}

TEST_F(Vga, BlockDisplayRegistersTurnByteRTimes80PlusCIntoA4x4Block) {
    screen::select_video_mode(0x13);
    setup_block_display();
    EXPECT_EQ(pc::the_pc().vga().regs().crtc[0x09], 0x47);
    for (uint16_t k = 0; k < 2000; ++k) {
        const uint16_t n = static_cast<uint16_t>(2 * k);
        VideoWindow.write_word(n, static_cast<uint16_t>(((n + 1) % 251 + 1) << 8 | (n % 251 + 1)));
    }
    const pc::Frame& f = frame();
    ASSERT_EQ(f.width, 320);
    ASSERT_EQ(f.picture_height(), 200);
    for (int r = 0; r < 50; ++r) {
        for (int c = 0; c < 80; ++c) {
            const int expected = (r * 80 + c) % 251 + 1;
            for (int dy = 0; dy < 4; ++dy) {
                for (int dx = 0; dx < 4; ++dx) {
                    ASSERT_EQ(f.picture_at(4 * c + dx, 4 * r + dy), expected)
                        << "block " << c << "," << r;
                }
            }
        }
    }
}

TEST_F(Vga, BlockDisplayShowsOnlyTheFirst4000Bytes) {
    screen::select_video_mode(0x13);
    setup_block_display();
    VideoWindow.write_byte(4000, 77);
    VideoWindow.write_byte(65535, 78);
    const pc::Frame& f = frame();
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) ASSERT_EQ(f.picture_at(x, y), 0);
    }
}

void gc(uint8_t index, uint8_t value) {
    screen::write_vga_register(0x3CE, index, value);
}

// Planar memory after mode 12h: one byte per plane at the same address.
std::array<uint8_t, 4> planes_at(uint16_t address) {
    const uint32_t cell = pc::the_pc().vga().memory().cell(address);
    return {static_cast<uint8_t>(cell), static_cast<uint8_t>(cell >> 8),
            static_cast<uint8_t>(cell >> 16), static_cast<uint8_t>(cell >> 24)};
}

TEST_F(Vga, WriteModesCombineDataLatchesSetResetAndBitMask) {
    struct Case {
        const char* name;
        uint8_t mode, rotate, set_reset, enable, mask, data;
        std::array<uint8_t, 4> expected;  // latches hold 0F, F0, 3C, C3 from a read
    };
    const Case cases[] = {
        {"mode 0 plain", 0x00, 0x00, 0x00, 0x00, 0xFF, 0xA5, {0xA5, 0xA5, 0xA5, 0xA5}},
        {"mode 0 rotate 4", 0x00, 0x04, 0x00, 0x00, 0xFF, 0x1E, {0xE1, 0xE1, 0xE1, 0xE1}},
        {"mode 0 AND", 0x00, 0x08, 0x00, 0x00, 0xFF, 0xFF, {0x0F, 0xF0, 0x3C, 0xC3}},
        {"mode 0 OR", 0x00, 0x10, 0x00, 0x00, 0xFF, 0x01, {0x0F, 0xF1, 0x3D, 0xC3}},
        {"mode 0 XOR", 0x00, 0x18, 0x00, 0x00, 0xFF, 0xFF, {0xF0, 0x0F, 0xC3, 0x3C}},
        {"mode 0 set/reset", 0x00, 0x00, 0x05, 0x0F, 0xFF, 0x12, {0xFF, 0x00, 0xFF, 0x00}},
        {"mode 0 half set/reset", 0x00, 0x00, 0x01, 0x03, 0xFF, 0x12, {0xFF, 0x00, 0x12, 0x12}},
        {"mode 0 bit mask", 0x00, 0x00, 0x00, 0x00, 0xF0, 0x00, {0x0F, 0x00, 0x0C, 0x03}},
        {"mode 1 latches", 0x01, 0x18, 0x00, 0x00, 0x00, 0x00, {0x0F, 0xF0, 0x3C, 0xC3}},
        {"mode 2 colour", 0x02, 0x00, 0x00, 0x00, 0x81, 0x06, {0x0E, 0xF1, 0xBD, 0x42}},
        {"mode 3 masked set/reset", 0x03, 0x00, 0x09, 0x00, 0x3C, 0xF0, {0x3F, 0xC0, 0x0C, 0xF3}},
    };
    for (const Case& c : cases) {
        screen::select_video_mode(0x12);
        screen::write_vga_register(0x3C4, 0x02, 0x01);
        VideoWindow.write_byte(10, 0x0F);
        screen::write_vga_register(0x3C4, 0x02, 0x02);
        VideoWindow.write_byte(10, 0xF0);
        screen::write_vga_register(0x3C4, 0x02, 0x04);
        VideoWindow.write_byte(10, 0x3C);
        screen::write_vga_register(0x3C4, 0x02, 0x08);
        VideoWindow.write_byte(10, 0xC3);
        screen::write_vga_register(0x3C4, 0x02, 0x0F);
        VideoWindow.read_byte(10);  // loads the latches
        gc(0x05, c.mode);
        gc(0x03, c.rotate);
        gc(0x00, c.set_reset);
        gc(0x01, c.enable);
        gc(0x08, c.mask);
        VideoWindow.write_byte(20, c.data);
        EXPECT_EQ(planes_at(20), c.expected) << c.name;
    }
}

TEST_F(Vga, ReadModesSelectAPlaneOrCompareColours) {
    screen::select_video_mode(0x12);
    for (int plane = 0; plane < 4; ++plane) {
        screen::write_vga_register(0x3C4, 0x02, static_cast<uint8_t>(1 << plane));
        VideoWindow.write_byte(5, static_cast<uint8_t>(0x11 << plane));
    }
    for (uint8_t plane = 0; plane < 4; ++plane) {
        gc(0x04, plane);
        EXPECT_EQ(VideoWindow.read_byte(5), static_cast<uint8_t>(0x11 << plane));
    }
    // Pixels 3 and 7 have colour 1 (plane 0 only); pixels 2 and 6 colour 2; and so on.
    gc(0x05, 0x08);
    gc(0x02, 0x01);
    gc(0x07, 0x0F);
    EXPECT_EQ(VideoWindow.read_byte(5), 0x11);
    gc(0x07, 0x01);  // plane 0 alone counts: every pixel with bit 0 set
    EXPECT_EQ(VideoWindow.read_byte(5), 0x11);
    gc(0x02, 0x00);
    gc(0x07, 0x00);  // nothing counts: everything matches
    EXPECT_EQ(VideoWindow.read_byte(5), 0xFF);
}

TEST_F(Vga, Mode12hPixelsGoThroughTheAttributePaletteToTheDac) {
    screen::select_video_mode(0x12);
    for (uint16_t x = 0; x < 16; ++x) screen::bios_pixel(x, 479, static_cast<uint8_t>(x));
    const pc::Frame& f = frame();
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 480);
    EXPECT_FALSE(f.lines_doubled);
    const std::array<uint8_t, 16> dac_index{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                            0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    for (int x = 0; x < 16; ++x) EXPECT_EQ(f.at(x, 479), dac_index[x]) << x;
    EXPECT_EQ(f.at(16, 479), 0);
}

TEST_F(Vga, BiosPixelXorsWithBit7AndIgnoresPixelsOutsideTheScreen) {
    screen::select_video_mode(0x12);
    screen::bios_pixel(9, 3, 0x0C);
    screen::bios_pixel(9, 3, 0x86);   // 12 XOR 6 = 10
    screen::bios_pixel(10, 3, 0xF5);  // bits 4-6 ignored; XOR into 0 gives 5
    screen::bios_pixel(11, 3, 0x77);
    const pc::Frame& f = frame();
    EXPECT_EQ(f.at(9, 3), 0x3A);
    EXPECT_EQ(f.at(10, 3), 0x05);
    EXPECT_EQ(f.at(11, 3), 0x07);

    const auto& memory = pc::the_pc().vga().memory();
    std::vector<uint32_t> before(pc::VgaMemory::plane_size);
    for (uint32_t a = 0; a < before.size(); ++a) before[a] = memory.cell(static_cast<uint16_t>(a));
    const std::array<std::array<uint16_t, 2>, 5> outside{
        {{640, 0}, {65535, 0}, {0, 480}, {5, 65535}, {65496, 100}}};
    for (const auto& [x, y] : outside) screen::bios_pixel(x, y, 0x8F);
    for (uint32_t a = 0; a < before.size(); ++a) {
        ASSERT_EQ(memory.cell(static_cast<uint16_t>(a)), before[a]) << a;
    }
}

TEST_F(Vga, Mode13hBiosPixelIsAByteWrite) {
    screen::select_video_mode(0x13);
    screen::bios_pixel(319, 199, 0x9C);
    screen::bios_pixel(320, 0, 0x11);
    const pc::Frame& f = frame();
    EXPECT_EQ(f.picture_at(319, 199), 0x9C);
    EXPECT_EQ(f.picture_at(0, 1), 0);
    EXPECT_EQ(VideoWindow.read_byte(320), 0);
}

TEST_F(Vga, TextModeShowsCharactersWithTheRomFontRowsDoubled) {
    screen::select_video_mode(0x03);
    pc::Machine& machine = pc::the_pc();
    machine.write_byte(0xB800, 2, 'A');   // the second cell, away from the cursor
    machine.write_byte(0xB800, 3, 0x1E);  // yellow on blue
    const pc::Frame& f = frame();
    ASSERT_EQ(f.width, 720);
    ASSERT_EQ(f.height, 400);
    EXPECT_FALSE(f.graphics);
    const auto& glyph = pc::rom_font_glyphs['A'];
    for (int line = 0; line < 16; ++line) {
        for (int x = 0; x < 9; ++x) {
            const bool lit = x < 8 && ((glyph[line / 2] >> (7 - x)) & 1);
            ASSERT_EQ(f.at(9 + x, line), lit ? 0x3E : 0x01) << x << "," << line;
        }
    }
    // A cleared text screen: blanks in light grey on black.
    EXPECT_EQ(machine.read_byte(0xB800, 4), 0x20);
    EXPECT_EQ(machine.read_byte(0xB800, 5), 0x07);
    EXPECT_EQ(f.at(20, 20), 0);
}

TEST_F(Vga, AttributeFlipFlopIsResetByReadingInputStatus) {
    screen::select_video_mode(0x12);
    screen::port_out(0x3C0, 0x01);  // index; the next write is data
    screen::port_in(0x3DA);         // back to expecting an index
    screen::port_out(0x3C0, 0x21);
    screen::port_out(0x3C0, 0x2A);
    screen::bios_pixel(0, 0, 1);
    EXPECT_EQ(frame().at(0, 0), 0x2A);
    // Palette source bit clear: the display shows the overscan colour.
    screen::port_in(0x3DA);
    screen::port_out(0x3C0, 0x11);
    screen::port_out(0x3C0, 0x09);
    EXPECT_EQ(frame().at(0, 0), 0x09);
}

TEST_F(Vga, StartAddressAndOffsetMoveTheMode12hPicture) {
    screen::select_video_mode(0x12);
    screen::bios_pixel(8, 2, 15);
    screen::write_vga_register(0x3D4, 0x0D, 81);  // start one line and one byte further on
    EXPECT_EQ(frame().at(0, 1), 0x3F);
    screen::write_vga_register(0x3D4, 0x0D, 0);
    screen::write_vga_register(0x3D4, 0x13, 20);  // 40-byte lines: line 2 starts at byte 80
    EXPECT_EQ(frame().at(8, 4), 0x3F);
}

TEST_F(Vga, ModeSetClearsAllFourPlanesUnlessBit7IsSet) {
    screen::select_video_mode(0x13);
    VideoWindow.write_byte(1000, 42);
    pc::the_pc().bios_set_mode(0x93);
    EXPECT_EQ(VideoWindow.read_byte(1000), 42);
    screen::select_video_mode(0x13);
    const auto& memory = pc::the_pc().vga().memory();
    for (uint32_t a = 0; a < pc::VgaMemory::plane_size; ++a) {
        ASSERT_EQ(memory.cell(static_cast<uint16_t>(a)), 0u) << a;
    }
}

}  // namespace

namespace {

void attribute(uint8_t index, uint8_t value) {
    screen::port_in(0x3DA);
    screen::port_out(0x3C0, static_cast<uint8_t>(0x20 | index));
    screen::port_out(0x3C0, value);
}

// One register's effect on mode 12h with pixels at (0, 0) and (0, 1) in colour 15 and at
// (0, 479) in colour 6: the writes that set it, and what the frame must then show.
struct RegisterEffect {
    const char* name;
    void (*set)();
    void (*check)(const pc::Frame& frame);
};

void PrintTo(const RegisterEffect& effect, std::ostream* out) {
    *out << effect.name;
}

const RegisterEffect register_effects[] = {
    {"ColourPlaneEnable", [] { attribute(0x12, 0x01); },  // only plane 0 reaches the palette
     [](const pc::Frame& f) { EXPECT_EQ(f.at(0, 0), 0x01); }},
    {"ColourSelect",
     [] {
         attribute(0x10, 0x81);  // palette bits 5-4 from the colour select register
         attribute(0x14, 0x0E);  // bits 7-6 = 3, bits 5-4 = 2
     },
     [](const pc::Frame& f) { EXPECT_EQ(f.at(0, 0), 0xEF); }},
    {"ClockingModeNineDotCharacters",
     [] { screen::write_vga_register(0x3C4, 0x01, 0x00); },  // 720 pixels per line
     [](const pc::Frame& f) {
         EXPECT_EQ(f.width, 720);
         EXPECT_EQ(f.at(8, 0), 0);  // the ninth dot of each character is blank
     }},
    {"VerticalDisplayEnd",
     [] { screen::write_vga_register(0x3D4, 0x12, 0x3F); },  // display end 13Fh: 320 lines
     [](const pc::Frame& f) { EXPECT_EQ(f.height, 320); }},
    {"MaxScanLineDoubleScan",
     [] { screen::write_vga_register(0x3D4, 0x09, 0x80); },  // each line twice
     [](const pc::Frame& f) {
         EXPECT_EQ(f.height, 480);
         EXPECT_TRUE(f.lines_doubled);
         EXPECT_EQ(f.at(0, 0), 0x3F);
         EXPECT_EQ(f.at(0, 3), 0x3F);
         EXPECT_EQ(f.at(0, 4), 0x00);
     }},
    // Split screen: after the line compare line, the picture starts again from address 0.
    {"LineCompare",
     [] {
         screen::write_vga_register(0x3D4, 0x0C, (80 * 470) >> 8);
         screen::write_vga_register(0x3D4, 0x0D, (80 * 470) & 0xFF);
         screen::write_vga_register(0x3D4, 0x18, 100);
         screen::write_vga_register(0x3D4, 0x07, 0x2E);  // line compare bit 8 (writable though
         screen::write_vga_register(0x3D4, 0x09, 0x00);  // 0-7 are protected) and bit 9 clear
         screen::write_vga_register(0x3D4, 0x06, 0x00);
         EXPECT_EQ(pc::the_pc().vga().regs().crtc[0x06], 0x0B);
     },
     [](const pc::Frame& f) {
         EXPECT_EQ(f.at(0, 9), 0x14);  // line 479 of memory shown on line 9
         EXPECT_EQ(f.at(0, 101), 0x3F);
         EXPECT_EQ(f.at(0, 102), 0x3F);
         EXPECT_EQ(f.at(0, 103), 0x00);
     }},
};

class RegisterReshapesThePicture : public pc::MachineTest,
                                   public ::testing::WithParamInterface<RegisterEffect> {};

TEST_P(RegisterReshapesThePicture, TheWayItShould) {
    screen::select_video_mode(0x12);
    screen::bios_pixel(0, 0, 15);
    screen::bios_pixel(0, 1, 15);
    screen::bios_pixel(0, 479, 6);
    GetParam().set();
    GetParam().check(frame());
}

INSTANTIATE_TEST_SUITE_P(Vga, RegisterReshapesThePicture, ::testing::ValuesIn(register_effects),
                         ::testing::PrintToStringParamName());

TEST_F(Vga, PelPanningShiftsTheLineLeft) {
    screen::select_video_mode(0x12);
    screen::bios_pixel(3, 0, 15);
    attribute(0x13, 0x03);
    EXPECT_EQ(frame().at(0, 0), 0x3F);
    screen::select_video_mode(0x13);
    screen::VideoWindow.write_byte(2, 9);
    attribute(0x13, 0x04);  // 256-colour pixels move in pairs of dots
    EXPECT_EQ(frame().picture_at(0, 0), 9);
}

}  // namespace
