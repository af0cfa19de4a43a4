#include "pc/scan_out.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "pc/scan_out_ssse3.hpp"

namespace pc {

namespace {

// Glyph row g -> eight bytes, byte i FFh where bit 7 - i of g is set: which dots are foreground.
constexpr std::array<uint64_t, 256> dot_masks = [] {
    std::array<uint64_t, 256> table{};
    for (std::size_t g = 0; g < table.size(); ++g) {
        for (std::size_t i = 0; i < 8; ++i) {
            if ((g >> (7 - i)) & 1) table[g] |= uint64_t{0xFF} << (8 * i);
        }
    }
    return table;
}();

// Byte b -> four bytes, byte j holding bit 7 - 2j of b at bit 4 and bit 6 - 2j at bit 0: a
// plane's share of four dot pairs.
constexpr std::array<uint32_t, 256> spread_pairs = [] {
    std::array<uint32_t, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        for (std::size_t j = 0; j < 4; ++j) {
            const auto pair =
                static_cast<uint32_t>((((b >> (7 - 2 * j)) & 1) << 4) | ((b >> (6 - 2 * j)) & 1));
            table[b] |= pair << (8 * j);
        }
    }
    return table;
}();

// A cell's eight dots travel as four pairs, byte j = dot 2j << 4 | dot 2j + 1, so that one
// 256-entry table lookup turns two dots into their colours.

[[gnu::always_inline]] inline uint32_t planar_pairs(uint32_t cell) {
    return spread_pairs[cell & 0xFF] | (spread_pairs[(cell >> 8) & 0xFF] << 1) |
           (spread_pairs[(cell >> 16) & 0xFF] << 2) | (spread_pairs[cell >> 24] << 3);
}

// 256-colour shift: the two nibbles of each plane byte in turn, which is a pair already.
[[gnu::always_inline]] inline uint32_t nibble_pairs(uint32_t cell) {
    return cell;
}

// Interleaved shift: 2-bit pixels from planes 0/1, with planes 2/3 as the upper bits.
uint32_t interleaved_pairs(uint32_t cell) {
    uint64_t eight = 0;
    for (int i = 0; i < 8; ++i) {
        const int low_plane = i < 4 ? 0 : 1;
        const int bit = 6 - 2 * (i & 3);
        const uint64_t lo = (cell >> (8 * low_plane + bit)) & 3;
        const uint64_t hi = (cell >> (8 * (low_plane + 2) + bit)) & 3;
        eight |= (lo | (hi << 2)) << (8 * i);
    }
    uint64_t pairs = ((eight << 4) | (eight >> 8)) & 0x00FF00FF00FF00FFu;
    pairs = (pairs | (pairs >> 8)) & 0x0000FFFF0000FFFFu;
    return static_cast<uint32_t>(pairs | (pairs >> 16));
}

constexpr uint64_t replicate8(uint8_t byte) {
    return byte * 0x0101010101010101u;
}

constexpr int max_dots = 2048;  // a line's dots before panning: 720 pixels of 2 dots, plus a cell
// Whole-group conversions read up to three cells past a line's last and write up to 16 bytes
// past its last cell's dots.
constexpr int cells_read_past = 3, bytes_written_past = 16;

// Where a line's cells are in memory: the CRTC's byte, word or doubleword addressing with its
// wrap bits, and row scan bits standing in for address bits 13 and 14 (CGA-style interleave).
struct CellAddressing {
    uint32_t shift, wrap_shift, wrap_mask, keep;

    // Before the substitution. The wrap bits sit below the shifted counter and change only
    // where the counter passes a multiple of 2^wrap_shift: in between, addresses step evenly.
    uint32_t linear(uint32_t counter) const {
        return (counter << shift) | ((counter >> wrap_shift) & wrap_mask);
    }
};

// Everything the scan of one frame needs, taken from the registers once.
class Scanner {
  public:
    Scanner(const Vga& vga, uint64_t frame_number, Frame& out, Conversions conversions);
    void run();

  private:
    // How a line's cells become pixels, settled per frame.
    enum class Output : uint8_t {
        blank,      // palette unreachable: the overscan colour
        colours,    // a colour per dot
        wide,       // 256-colour pixels of two dots, each pair from one table lookup
        dot_pairs,  // 256-colour pixels from dots that need not pair up within a cell
    };
    // A text cell as every scan line of its row shows it: only the glyph row differs.
    struct TextCell {
        uint64_t back, contrast;  // background colour in every byte; background ^ foreground
        uint32_t glyph_base;      // the glyph's first row in plane 2
        uint8_t underlined;       // FFh: the underline row lights every dot
        uint8_t extended;         // FFh: a line graphics character, column 8 repeats column 7
    };
    struct LineCells {
        const uint32_t* cells;  // readable for a few cells past `count`
        int count;
    };
    // Writes a line's dots or pixels from `out` on, and may write up to a cell group past them.
    using Fetch = void (Scanner::*)(uint32_t row_start, uint32_t row_scan, uint8_t* out);

    void choose_fetch(Conversions conversions);
    LineCells gather(uint32_t row_start, uint32_t row_scan);
    void repeat_divided_cells(int count, std::size_t step, uint8_t* out) const;
    template <typename CellWriter>
    void write_cells(int count, std::size_t step, uint8_t* out, CellWriter write) const;
    template <uint32_t (*pairs)(uint32_t)>
    void fetch_cells(uint32_t row_start, uint32_t row_scan, uint8_t* out);
#if DOSVGA_SCAN_SSSE3
    void fetch_planar_ssse3(uint32_t row_start, uint32_t row_scan, uint8_t* out);
    void fetch_bytes_ssse3(uint32_t row_start, uint32_t row_scan, uint8_t* out);
#endif
    void decode_text_row(LineCells line);
    void fetch_text(uint32_t row_start, uint32_t row_scan, uint8_t* out);
    void fetch_nothing(uint32_t, uint32_t, uint8_t*) {}
    void emit(uint8_t* line) const;
    uint32_t line_key(uint32_t row_start, uint32_t row_scan) const;

    const VgaRegisters& regs_;
    const VgaMemory& memory_;
    Frame& out_;
    uint64_t frame_number_;
    bool graphics_;
    Output output_;
    Fetch fetch_ = &Scanner::fetch_nothing;
    int dots_per_char_, pan_dots_, needed_dots_, cells_;
    uint32_t char_divide_shift_;
    CellAddressing addressing_{};
    uint8_t pel_;
    std::array<uint8_t, 16> colours_{};  // what a dot of each attribute colour is written as
    std::array<uint8_t, 16> wide_high_{}, wide_low_{};  // a pair's dots -> 8-bit pixel halves
    std::array<uint16_t, 256> pair_colours_{};  // dot pair -> its two colours, first in low byte
    std::array<uint8_t, 256> pair_pixel_{};     // dot pair -> one 256-colour pixel
    std::array<uint32_t, max_dots / 8> fetched_{};
    std::array<TextCell, max_dots / 8> text_{};
    uint32_t text_row_start_ = UINT32_MAX, text_scan_bits_ = 0;  // the row text_ holds
    int text_count_ = 0;
    std::array<uint8_t, max_dots> line_{};
};

Scanner::Scanner(const Vga& vga, uint64_t frame_number, Frame& out, Conversions conversions)
    : regs_(vga.regs()), memory_(vga.memory()), out_(out), frame_number_(frame_number) {
    const ac::ModeControl mode = regs_.ac_mode_control();
    graphics_ = mode.graphics();
    const bool eight_bit = mode.eight_bit_pixels();
    dots_per_char_ = regs_.seq_clocking_mode().dots_per_char();
    const int dots_per_pixel = eight_bit ? 2 : 1;

    const int chars = regs_.crtc[crtc::horizontal_display_end] + 1;
    const int width = std::min(chars * dots_per_char_ / dots_per_pixel, Frame::max_width);
    const crtc::ModeControl crtc_mode = regs_.crtc_mode_control();
    const int line_scale = crtc_mode.line_divide_by_2() ? 2 : 1;
    const int lines = static_cast<int>(regs_.vertical_display_end() + 1) * line_scale;
    out_.width = static_cast<uint16_t>(width);
    out_.height = static_cast<uint16_t>(std::min(lines, Frame::max_height));
    out_.graphics = graphics_;
    out_.dac = vga.dac().entries();

    const int pan = regs_.ac_panning().pan();
    if (dots_per_char_ == 9) {
        pan_dots_ = pan < 8 ? pan + 1 : 0;
    } else {
        pan_dots_ = eight_bit ? pan & 6 : pan & 7;
    }
    needed_dots_ = width * dots_per_pixel + pan_dots_;
    cells_ =
        std::min((needed_dots_ + dots_per_char_ - 1) / dots_per_char_, max_dots / dots_per_char_);

    const uint32_t keep = ~crtc_mode.row_scan_address_bits();
    const crtc::Underline underline = regs_.crtc_underline();
    if (underline.doubleword()) {
        addressing_ = {.shift = 2, .wrap_shift = 14, .wrap_mask = 3, .keep = keep};
    } else if (crtc_mode.byte_mode()) {
        addressing_ = {.shift = 0, .wrap_shift = 31, .wrap_mask = 0, .keep = keep};
    } else {
        const uint32_t wrap_bit = crtc_mode.word_wrap_bit();
        addressing_ = {.shift = 1, .wrap_shift = wrap_bit, .wrap_mask = 1, .keep = keep};
    }
    char_divide_shift_ = underline.count_by_4() ? 2 : crtc_mode.count_by_2() ? 1 : 0;

    pel_ = vga.dac().pel_mask();
    const ac::ColourSelect select = regs_.ac_colour_select();
    const uint8_t planes = regs_.ac_plane_enable().planes();
    std::array<uint8_t, 16> index16{};  // attribute colour -> DAC index
    for (std::size_t n = 0; n < index16.size(); ++n) {
        const ac::PaletteEntry entry = regs_.ac_palette(n & planes);
        uint8_t index = entry.colour();
        if (mode.select_bits_54()) index = entry.low_nibble() | select.bits_54();
        index = static_cast<uint8_t>(index | select.bits_76());
        index16[n] = index & pel_;
        wide_high_[n] = static_cast<uint8_t>((entry.low_nibble() << 4) & pel_);
        wide_low_[n] = entry.low_nibble() & pel_;
    }

    if (!regs_.attribute_index().palette_source()) {
        output_ = Output::blank;
    } else if (!eight_bit) {
        output_ = Output::colours;
        colours_ = index16;
    } else {
        // Pixels pair up within a cell when cells are 8 dots wide (the pan is then even).
        output_ = graphics_ && dots_per_char_ == 8 ? Output::wide : Output::dot_pairs;
        for (std::size_t n = 0; n < colours_.size(); ++n) colours_[n] = static_cast<uint8_t>(n);
    }
    for (std::size_t p = 0; p < pair_colours_.size(); ++p) {
        pair_colours_[p] = static_cast<uint16_t>(colours_[p >> 4] | (colours_[p & 15] << 8));
        pair_pixel_[p] = wide_high_[p >> 4] | wide_low_[p & 15];
    }
    choose_fetch(conversions);
}

void Scanner::choose_fetch([[maybe_unused]] Conversions conversions) {
    if (output_ == Output::blank) return;  // the overscan colour whatever memory holds
    if (!graphics_) {
        fetch_ = &Scanner::fetch_text;
        return;
    }
    const gc::Shift shift = regs_.gc_mode().shift();
    switch (shift) {
        case gc::Shift::colour256:
            fetch_ = &Scanner::fetch_cells<nibble_pairs>;
            break;
        case gc::Shift::interleaved:
            fetch_ = &Scanner::fetch_cells<interleaved_pairs>;
            break;
        case gc::Shift::planar:
            fetch_ = &Scanner::fetch_cells<planar_pairs>;
            break;
    }
#if DOSVGA_SCAN_SSSE3
    // Sixteen pixels at a time where cells are whole bytes of pixels.
    if (conversions != Conversions::fastest || !scan_ssse3::available() || dots_per_char_ != 8) {
        return;
    }
    if (shift == gc::Shift::colour256 && output_ == Output::wide) {
        fetch_ = &Scanner::fetch_bytes_ssse3;
    }
    if (shift == gc::Shift::planar && output_ == Output::colours) {
        fetch_ = &Scanner::fetch_planar_ssse3;
    }
#endif
}

// The memory cells of a line, one per value of the character counter.
Scanner::LineCells Scanner::gather(uint32_t row_start, uint32_t row_scan) {
    const CellAddressing addressing = addressing_;
    const uint32_t keep = addressing.keep;
    const uint32_t scan_bits = (row_scan << 13) & ~keep;
    const int count = ((cells_ - 1) >> char_divide_shift_) + 1;
    // Byte addressing where nothing but kept low bits changes over the line and the cells read
    // past it: the cells lie one after another in memory.
    const uint32_t last = row_start + static_cast<uint32_t>(count + cells_read_past - 1);
    if (addressing.shift == 0 && ((row_start ^ last) & ~(keep & 0xFFFF)) == 0) {
        return {memory_.cells().data() + static_cast<uint16_t>((row_start & keep) | scan_bits),
                count};
    }
    const uint32_t stride = 1u << addressing.shift;
    const uint32_t wrap_period = 1u << addressing.wrap_shift;
    const VgaMemory& memory = memory_;
    uint32_t* fetched = fetched_.data();
    for (int k = 0; k < count;) {
        const uint32_t counter = row_start + static_cast<uint32_t>(k);
        const uint32_t to_wrap = wrap_period - (counter & (wrap_period - 1));
        const int end = k + static_cast<int>(std::min(static_cast<uint32_t>(count - k), to_wrap));
        for (uint32_t address = addressing.linear(counter); k < end; ++k, address += stride) {
            fetched[k] = memory.cell(static_cast<uint16_t>((address & keep) | scan_bits));
        }
    }
    return {fetched, count};
}

// A counter that advances every 2nd or 4th character shows each of the `count` cells written
// from `out` on that often.
void Scanner::repeat_divided_cells(int count, std::size_t step, uint8_t* out) const {
    const int repeat = 1 << char_divide_shift_;
    if (repeat == 1) return;
    for (int c = std::min(cells_, count * repeat) - 1; c > 0; --c) {
        std::memcpy(out + static_cast<std::size_t>(c) * step,
                    out + static_cast<std::size_t>(c / repeat) * step, step);
    }
}

// Calls write(k, at) for the first `count` cells, `at` stepping from `out` by `step`.
template <typename CellWriter>
void Scanner::write_cells(int count, std::size_t step, uint8_t* out, CellWriter write) const {
    uint8_t* at = out;
    for (int k = 0; k < count; ++k, at += step) write(k, at);
    repeat_divided_cells(count, step, out);
}

template <uint32_t (*pairs)(uint32_t)>
void Scanner::fetch_cells(uint32_t row_start, uint32_t row_scan, uint8_t* out) {
    const LineCells line = gather(row_start, row_scan);
    // Locals throughout: stores into the line may alias anything reached through `this`.
    const uint32_t* cells = line.cells;
    const int count = line.count;
    if (output_ == Output::wide) {
        const std::array<uint8_t, 256>& pixel = pair_pixel_;
        write_cells(count, 4, out, [&](int k, uint8_t* at) {
            const uint32_t p = pairs(cells[k]);
            const std::array<uint8_t, 4> four{pixel[p & 0xFF], pixel[(p >> 8) & 0xFF],
                                              pixel[(p >> 16) & 0xFF], pixel[p >> 24]};
            std::memcpy(at, four.data(), four.size());
        });
        return;
    }
    const std::array<uint16_t, 256>& colours = pair_colours_;
    const uint8_t ninth = colours_[0];  // the ninth dot of a graphics cell is background
    const bool nine = dots_per_char_ == 9;
    write_cells(count, static_cast<std::size_t>(dots_per_char_), out, [&](int k, uint8_t* at) {
        const uint32_t p = pairs(cells[k]);
        const uint64_t eight = colours[p & 0xFF] | (uint64_t{colours[(p >> 8) & 0xFF]} << 16) |
                               (uint64_t{colours[(p >> 16) & 0xFF]} << 32) |
                               (uint64_t{colours[p >> 24]} << 48);
        std::memcpy(at, &eight, 8);
        if (nine) at[8] = ninth;
    });
}

#if DOSVGA_SCAN_SSSE3
void Scanner::fetch_planar_ssse3(uint32_t row_start, uint32_t row_scan, uint8_t* out) {
    const auto [cells, count] = gather(row_start, row_scan);
    scan_ssse3::planar_colours(cells, count, colours_, out);
    repeat_divided_cells(count, 8, out);
}

void Scanner::fetch_bytes_ssse3(uint32_t row_start, uint32_t row_scan, uint8_t* out) {
    const auto [cells, count] = gather(row_start, row_scan);
    scan_ssse3::byte_pixels(cells, count, wide_high_, wide_low_, out);
    repeat_divided_cells(count, 4, out);
}
#endif

// What the cells of a text row show on each of its scan lines but the glyph row itself.
void Scanner::decode_text_row(LineCells line) {
    const seq::CharacterMap maps = regs_.seq_character_map();
    const auto map_offset = [](int n) {
        return static_cast<uint32_t>(((n & 3) << 14) | ((n >> 2) << 13));
    };
    const uint32_t map_a = map_offset(maps.map_a());
    const uint32_t map_b = map_offset(maps.map_b());
    const ac::ModeControl mode = regs_.ac_mode_control();
    const bool blink_enabled = mode.blink();
    const bool blink_shown = (frame_number_ / 32) % 2 == 0;
    const bool line_graphics = mode.line_graphics();
    for (int k = 0; k < line.count; ++k) {
        const uint32_t cell = line.cells[k];
        const auto code = static_cast<uint8_t>(cell);
        const auto attribute = static_cast<uint8_t>(cell >> 8);
        uint8_t foreground = attribute & 0x0F;
        uint8_t background = attribute >> 4;
        if (blink_enabled) {
            background &= 0x07;
            if ((attribute & 0x80) && !blink_shown) foreground = background;
        }
        const uint64_t back = replicate8(colours_[background]);
        text_[static_cast<std::size_t>(k)] = {
            .back = back,
            .contrast = back ^ replicate8(colours_[foreground]),
            .glyph_base = ((attribute & 0x08) ? map_a : map_b) + code * 32u,
            .underlined = static_cast<uint8_t>((attribute & 0x77) == 0x01 ? 0xFF : 0),
            .extended =
                static_cast<uint8_t>(line_graphics && code >= 0xC0 && code <= 0xDF ? 0xFF : 0),
        };
    }
}

void Scanner::fetch_text(uint32_t row_start, uint32_t row_scan, uint8_t* out) {
    const uint32_t scan_bits = (row_scan << 13) & ~addressing_.keep;
    if (row_start != text_row_start_ || scan_bits != text_scan_bits_) {
        const LineCells line = gather(row_start, row_scan);
        decode_text_row(line);
        text_count_ = line.count;
        text_row_start_ = row_start;
        text_scan_bits_ = scan_bits;
    }
    const crtc::CursorStart cursor_start = regs_.crtc_cursor_start();
    const bool cursor_row = !cursor_start.cursor_off() && (frame_number_ / 16) % 2 == 0 &&
                            row_scan >= cursor_start.first_row() &&
                            row_scan <= regs_.crtc_cursor_end().last_row();
    const int cursor_cell =
        cursor_row ? static_cast<int>((regs_.cursor_location() - row_start) & 0xFFFF) : -1;
    const uint8_t underline = row_scan == regs_.crtc_underline().row() ? 0xFF : 0;
    const bool nine = dots_per_char_ == 9;
    const TextCell* cells = text_.data();
    const VgaMemory& memory = memory_;
    write_cells(
        text_count_, static_cast<std::size_t>(dots_per_char_), out, [&](int k, uint8_t* at) {
            const TextCell& cell = cells[k];
            uint8_t glyph =
                memory.plane_byte(2, static_cast<uint16_t>(cell.glyph_base + row_scan)) |
                (cell.underlined & underline);
            if (k == cursor_cell) glyph = 0xFF;
            const uint64_t eight = cell.back ^ (cell.contrast & dot_masks[glyph]);
            std::memcpy(at, &eight, 8);
            if (nine) {
                const auto last_lit = static_cast<uint8_t>(0 - (glyph & 1));
                at[8] =
                    static_cast<uint8_t>(cell.back ^ (cell.contrast & cell.extended & last_lit));
            }
        });
}

void Scanner::emit(uint8_t* line) const {
    switch (output_) {
        case Output::blank:
            std::memset(line, regs_.ac_overscan() & pel_, out_.width);
            break;
        case Output::colours:
            std::memcpy(line, line_.data() + pan_dots_, out_.width);
            break;
        case Output::wide:
            std::memcpy(line, line_.data() + pan_dots_ / 2, out_.width);
            break;
        case Output::dot_pairs: {
            const uint8_t* dot = line_.data() + pan_dots_;
            for (int x = 0; x < out_.width; ++x, dot += 2) {
                line[x] =
                    pair_pixel_[static_cast<std::size_t>(((dot[0] & 15) << 4) | (dot[1] & 15))];
            }
            break;
        }
    }
}
uint32_t Scanner::line_key(uint32_t row_start, uint32_t row_scan) const {
    const bool scan_matters = !graphics_ || regs_.crtc_mode_control().row_scan_address_bits() != 0;
    return scan_matters ? (row_start << 5) | row_scan : row_start << 5;
}

void Scanner::run() {
    const crtc::MaxScanLine max_scan = regs_.crtc_max_scan_line();
    const uint32_t last_row_scan = max_scan.last_row_scan();
    const int repeat =
        (max_scan.scan_doubling() ? 2 : 1) * (regs_.crtc_mode_control().line_divide_by_2() ? 2 : 1);
    const uint32_t line_compare = regs_.line_compare();
    const uint32_t row_advance = regs_.crtc[crtc::offset] * 2u;
    const crtc::PresetRowScan preset = regs_.crtc_preset_row_scan();
    uint32_t row_start = regs_.start_address() + preset.byte_pan();
    uint32_t row_scan = preset.row_scan();

    const bool unpanned_colours =
        (output_ == Output::colours || output_ == Output::wide) && pan_dots_ == 0;
    const std::size_t fetch_bytes =
        static_cast<std::size_t>(cells_) * static_cast<std::size_t>(dots_per_char_) +
        bytes_written_past;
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
            // Unpanned colours go straight into the frame where what a fetch writes past the
            // line still fits: the lines below are written after this one.
            const bool direct =
                unpanned_colours &&
                static_cast<std::size_t>(y) * out_.width + fetch_bytes <= out_.pixels.size();
            (this->*fetch_)(row_start, row_scan, direct ? line : line_.data());
            if (!direct) emit(line);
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

void scan_out(const Vga& vga, uint64_t frame_number, Frame& out, Conversions conversions) {
    Scanner scanner(vga, frame_number, out, conversions);
    scanner.run();
}

}  // namespace pc
