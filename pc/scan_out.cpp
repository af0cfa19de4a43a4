#include "pc/scan_out.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace pc {

namespace {

// Byte b -> eight bytes, byte i holding bit 7 - i of b: one plane's share of eight dots.
constexpr std::array<uint64_t, 256> make_spread() {
    std::array<uint64_t, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        for (std::size_t i = 0; i < 8; ++i) {
            if ((b >> (7 - i)) & 1) table[b] |= uint64_t{1} << (8 * i);
        }
    }
    return table;
}
constexpr std::array<uint64_t, 256> spread = make_spread();

uint64_t planar_dots(uint32_t cell) {
    return spread[cell & 0xFF] | (spread[(cell >> 8) & 0xFF] << 1) |
           (spread[(cell >> 16) & 0xFF] << 2) | (spread[cell >> 24] << 3);
}

// 256-colour shift: the two nibbles of each plane byte in turn.
uint64_t nibble_dots(uint32_t cell) {
    uint64_t eight = 0;
    for (int p = 0; p < 4; ++p) {
        const uint64_t byte = (cell >> (8 * p)) & 0xFF;
        eight |= ((byte >> 4) | ((byte & 0x0F) << 8)) << (16 * p);
    }
    return eight;
}

// Interleaved shift: 2-bit pixels from planes 0/1, with planes 2/3 as the upper bits.
uint64_t interleaved_dots(uint32_t cell) {
    uint64_t eight = 0;
    for (int i = 0; i < 8; ++i) {
        const int low_plane = i < 4 ? 0 : 1;
        const int bit = 6 - 2 * (i & 3);
        const uint64_t lo = (cell >> (8 * low_plane + bit)) & 3;
        const uint64_t hi = (cell >> (8 * (low_plane + 2) + bit)) & 3;
        eight |= (lo | (hi << 2)) << (8 * i);
    }
    return eight;
}

constexpr int max_dots = 2048;  // a line's dots before panning: 720 pixels of 2 dots, plus a cell

// Everything the scan of one frame needs, taken from the registers once.
class Scanner {
  public:
    Scanner(const Vga& vga, uint64_t frame_number, Frame& out);
    void run();

  private:
    uint16_t memory_address(uint32_t counter, uint32_t row_scan) const;
    template <uint64_t (*expand)(uint32_t)>
    void fetch_cells(uint32_t row_start, uint32_t row_scan, int cells);
    void fetch_graphics(uint32_t row_start, uint32_t row_scan, int cells);
    void fetch_text(uint32_t row_start, uint32_t row_scan, int cells);
    void emit(uint8_t* line) const;
    uint32_t line_key(uint32_t row_start, uint32_t row_scan) const;

    const VgaRegisters& regs_;
    const VgaMemory& memory_;
    Frame& out_;
    uint64_t frame_number_;
    bool graphics_, eight_bit_;
    int dots_per_char_, pan_dots_, needed_dots_;
    int char_divide_;
    uint8_t pel_;
    enum class Addressing : uint8_t { byte, word, doubleword } addressing_;
    int word_wrap_bit_;
    uint32_t scan_substitution_;         // address bits 13/14 replaced by row scan bits 0/1
    std::array<uint8_t, 16> index16_{};  // attribute colour -> DAC index
    std::array<uint8_t, 16> nibble_{};   // attribute colour -> 4 bits of an 8-bit pixel
    std::array<uint8_t, max_dots> dots_{};
};

Scanner::Scanner(const Vga& vga, uint64_t frame_number, Frame& out)
    : regs_(vga.regs()), memory_(vga.memory()), out_(out), frame_number_(frame_number) {
    const auto& ac = regs_.ac;
    const uint8_t mode = ac[ac::mode_control];
    graphics_ = (mode & 0x01) != 0;
    eight_bit_ = (mode & 0x40) != 0;
    dots_per_char_ = (regs_.seq[seq::clocking_mode] & 0x01) ? 8 : 9;
    const int dots_per_pixel = eight_bit_ ? 2 : 1;

    const int chars = regs_.crtc[crtc::horizontal_display_end] + 1;
    const int width = std::min(chars * dots_per_char_ / dots_per_pixel, Frame::max_width);
    const int line_scale = (regs_.crtc[crtc::mode_control] & 0x04) ? 2 : 1;
    const int lines = (regs_.crtc_10bit(crtc::display_end, 1, 6) + 1) * line_scale;
    out_.width = static_cast<uint16_t>(width);
    out_.height = static_cast<uint16_t>(std::min(lines, Frame::max_height));
    out_.graphics = graphics_;
    out_.dac = vga.dac().entries();

    const int pan = ac[ac::panning] & 0x0F;
    if (dots_per_char_ == 9) {
        pan_dots_ = pan < 8 ? pan + 1 : 0;
    } else {
        pan_dots_ = eight_bit_ ? pan & 6 : pan & 7;
    }
    needed_dots_ = width * dots_per_pixel + pan_dots_;
    const uint8_t crtc_mode = regs_.crtc[crtc::mode_control];
    addressing_ = (regs_.crtc[crtc::underline] & 0x40) ? Addressing::doubleword
                  : (crtc_mode & 0x40)                 ? Addressing::byte
                                                       : Addressing::word;
    word_wrap_bit_ = (crtc_mode & 0x20) ? 15 : 13;
    scan_substitution_ = ((crtc_mode & 0x01) ? 0u : 0x2000u) | ((crtc_mode & 0x02) ? 0u : 0x4000u);
    char_divide_ = (regs_.crtc[crtc::underline] & 0x20)      ? 4
                   : (regs_.crtc[crtc::mode_control] & 0x08) ? 2
                                                             : 1;

    pel_ = vga.dac().pel_mask();
    const uint8_t select = ac[ac::colour_select];
    for (std::size_t n = 0; n < index16_.size(); ++n) {
        const uint8_t entry = ac[n & ac[ac::plane_enable] & 0x0Fu];
        uint8_t index = entry & 0x3F;
        if (mode & 0x80) index = static_cast<uint8_t>((index & 0x0F) | ((select & 0x03) << 4));
        index = static_cast<uint8_t>(index | ((select & 0x0C) << 4));
        index16_[n] = index & pel_;
        nibble_[n] = entry & 0x0F;
    }
}

uint16_t Scanner::memory_address(uint32_t counter, uint32_t row_scan) const {
    uint32_t address = 0;
    switch (addressing_) {
        case Addressing::doubleword:
            address = (counter << 2) | ((counter >> 14) & 3);
            break;
        case Addressing::byte:
            address = counter;
            break;
        case Addressing::word:
            address = (counter << 1) | ((counter >> word_wrap_bit_) & 1);
            break;
    }
    // CGA-style interleave: row scan bits stand in for address bits 13 and 14.
    return static_cast<uint16_t>((address & ~scan_substitution_) |
                                 ((row_scan << 13) & scan_substitution_));
}

template <uint64_t (*expand)(uint32_t)>
void Scanner::fetch_cells(uint32_t row_start, uint32_t row_scan, int cells) {
    uint8_t* dot = dots_.data();
    for (int c = 0; c < cells; ++c, dot += dots_per_char_) {
        const uint32_t counter = row_start + static_cast<uint32_t>(c / char_divide_);
        const uint64_t eight = expand(memory_.cell(memory_address(counter, row_scan)));
        std::memcpy(dot, &eight, 8);
        if (dots_per_char_ == 9) dot[8] = 0;
    }
}

void Scanner::fetch_graphics(uint32_t row_start, uint32_t row_scan, int cells) {
    const uint8_t shift = regs_.gc[gc::mode] & 0x60;
    if (shift & 0x40) {
        fetch_cells<nibble_dots>(row_start, row_scan, cells);
    } else if (shift & 0x20) {
        fetch_cells<interleaved_dots>(row_start, row_scan, cells);
    } else {
        fetch_cells<planar_dots>(row_start, row_scan, cells);
    }
}

void Scanner::fetch_text(uint32_t row_start, uint32_t row_scan, int cells) {
    const uint8_t maps = regs_.seq[seq::character_map];
    const auto map_offset = [](int n) {
        return static_cast<uint32_t>(((n & 3) << 14) | ((n >> 2) << 13));
    };
    const uint32_t map_a = map_offset(((maps >> 3) & 4) | ((maps >> 2) & 3));
    const uint32_t map_b = map_offset(((maps >> 2) & 4) | (maps & 3));
    const uint8_t mode = regs_.ac[ac::mode_control];
    const bool blink_enabled = (mode & 0x08) != 0;
    const bool blink_shown = (frame_number_ / 32) % 2 == 0;
    const bool line_graphics = (mode & 0x04) != 0;

    const auto& crtc_regs = regs_.crtc;
    const uint32_t cursor =
        (uint32_t{crtc_regs[crtc::cursor_high]} << 8) | crtc_regs[crtc::cursor_low];
    const uint32_t cursor_first = crtc_regs[crtc::cursor_start] & 0x1F;
    const uint32_t cursor_last = crtc_regs[crtc::cursor_end] & 0x1F;
    const bool cursor_row = !(crtc_regs[crtc::cursor_start] & 0x20) &&
                            (frame_number_ / 16) % 2 == 0 && row_scan >= cursor_first &&
                            row_scan <= cursor_last;
    const bool underline_row = row_scan == (crtc_regs[crtc::underline] & 0x1Fu);

    uint8_t* dot = dots_.data();
    for (int c = 0; c < cells; ++c, dot += dots_per_char_) {
        const uint32_t counter = row_start + static_cast<uint32_t>(c / char_divide_);
        const uint32_t cell = memory_.cell(memory_address(counter, row_scan));
        const auto code = static_cast<uint8_t>(cell);
        const auto attribute = static_cast<uint8_t>(cell >> 8);
        const uint32_t map = (attribute & 0x08) ? map_a : map_b;
        uint8_t glyph = memory_.plane_byte(2, static_cast<uint16_t>(map + code * 32u + row_scan));
        uint8_t foreground = attribute & 0x0F;
        uint8_t background = attribute >> 4;
        if (blink_enabled) {
            background &= 0x07;
            if ((attribute & 0x80) && !blink_shown) foreground = background;
        }
        if ((underline_row && (attribute & 0x77) == 0x01) ||
            (cursor_row && (counter & 0xFFFF) == cursor)) {
            glyph = 0xFF;
        }
        for (int i = 0; i < 8; ++i) dot[i] = ((glyph >> (7 - i)) & 1) ? foreground : background;
        if (dots_per_char_ == 9) {
            dot[8] = (line_graphics && code >= 0xC0 && code <= 0xDF) ? dot[7] : background;
        }
    }
}

void Scanner::emit(uint8_t* line) const {
    const uint8_t* dot = dots_.data() + pan_dots_;
    if (!(regs_.ac_index & ac::palette_source)) {
        // With the palette unreachable the attribute controller sends the overscan colour.
        std::memset(line, regs_.ac[ac::overscan] & pel_, out_.width);
    } else if (eight_bit_) {
        for (int x = 0; x < out_.width; ++x, dot += 2) {
            line[x] =
                static_cast<uint8_t>(((nibble_[dot[0] & 15] << 4) | nibble_[dot[1] & 15]) & pel_);
        }
    } else {
        for (int x = 0; x < out_.width; ++x) line[x] = index16_[dot[x] & 15];
    }
}

uint32_t Scanner::line_key(uint32_t row_start, uint32_t row_scan) const {
    const bool scan_matters = !graphics_ || (regs_.crtc[crtc::mode_control] & 0x03) != 0x03;
    return scan_matters ? (row_start << 5) | row_scan : row_start << 5;
}

void Scanner::run() {
    const auto& crtc_regs = regs_.crtc;
    const uint8_t max_scan = crtc_regs[crtc::max_scan_line];
    const uint32_t last_row_scan = max_scan & 0x1F;
    const int repeat =
        ((max_scan & 0x80) ? 2 : 1) * ((crtc_regs[crtc::mode_control] & 0x04) ? 2 : 1);
    const uint32_t line_compare = crtc_regs[crtc::line_compare] |
                                  ((crtc_regs[crtc::overflow] & 0x10u) << 4) |
                                  ((max_scan & 0x40u) << 3);
    const uint32_t row_advance = crtc_regs[crtc::offset] * 2u;
    uint32_t row_start =
        ((uint32_t{crtc_regs[crtc::start_high]} << 8) | crtc_regs[crtc::start_low]) +
        ((crtc_regs[crtc::preset_row_scan] >> 5) & 3);
    uint32_t row_scan = crtc_regs[crtc::preset_row_scan] & 0x1F;
    const int cells =
        std::min((needed_dots_ + dots_per_char_ - 1) / dots_per_char_, max_dots / dots_per_char_);

    bool doubled = out_.height % 2 == 0;
    uint32_t previous_key = 0;
    int phase = 0;
    for (int y = 0; y < out_.height; ++y) {
        row_start &= 0xFFFF;
        const uint32_t key = line_key(row_start, row_scan);
        const bool repeats = y > 0 && key == previous_key;
        if (y % 2 == 1 && !repeats) doubled = false;
        previous_key = key;

        uint8_t* line = out_.pixels.data() + static_cast<size_t>(y) * out_.width;
        if (repeats) {
            // Same memory row and scan line as the line above: the same dots.
            std::memcpy(line, line - out_.width, out_.width);
        } else {
            if (graphics_) {
                fetch_graphics(row_start, row_scan, cells);
            } else {
                fetch_text(row_start, row_scan, cells);
            }
            emit(line);
        }

        if (static_cast<uint32_t>(y) == line_compare) {
            row_start = 0;
            row_scan = 0;
            phase = 0;
            continue;
        }
        if (++phase < repeat) continue;
        phase = 0;
        if (row_scan == last_row_scan) {
            row_scan = 0;
            row_start += row_advance;
        } else {
            row_scan = (row_scan + 1) & 0x1F;
        }
    }
    out_.lines_doubled = doubled && out_.height > 0;
}

}  // namespace

void scan_out(const Vga& vga, uint64_t frame_number, Frame& out) {
    Scanner scanner(vga, frame_number, out);
    scanner.run();
}

}  // namespace pc
