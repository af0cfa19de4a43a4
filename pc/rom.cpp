#include "pc/rom.hpp"

#include "pc/rom_font_glyphs.hpp"

namespace pc {

namespace {

constexpr uint16_t dummy_handler = 0xFF53;  // an IRET
constexpr uint8_t iret = 0xCF;

struct RomVector {
    uint8_t number;
    uint16_t offset;
};
// The fixed entry points of the PC BIOS services.
constexpr RomVector rom_vectors[] = {
    {0x08, 0xFEA5}, {0x09, 0xE987}, {0x10, 0xF065}, {0x11, 0xF84D}, {0x12, 0xF841}, {0x13, 0xEC59},
    {0x14, 0xE739}, {0x15, 0xF859}, {0x16, 0xE82E}, {0x17, 0xEFD2}, {0x19, 0xE6F2}, {0x1A, 0xFE6E}};

}  // namespace

void load_rom(SystemMemory& memory) {
    for (uint32_t code = 0; code < rom_font_glyphs.size(); ++code) {
        for (uint32_t row = 0; row < 8; ++row) {
            memory.write_rom(
                SystemMemory::linear(rom_segment,
                                     static_cast<uint16_t>(rom_font_offset + 8 * code + row)),
                rom_font_glyphs[code][row]);
        }
    }
    memory.write_rom(SystemMemory::linear(rom_segment, dummy_handler), iret);
}

void load_power_on_vectors(SystemMemory& memory) {
    for (uint32_t number = 0; number < 256; ++number) {
        memory.write_dword(number * 4, (uint32_t{rom_segment} << 16) | dummy_handler);
    }
    for (const RomVector& vector : rom_vectors) {
        memory.write_dword(vector.number * 4u, (uint32_t{rom_segment} << 16) | vector.offset);
    }
}

}  // namespace pc
