#pragma once
// A terminal's screen read back as the terminal host's cells: each cell's four quadrants'
// colours (upper left, upper right, lower left, lower right). The unit tests play the bytes the
// host writes onto it; the tmux tests read what a pane shows (capture-pane -e -N). It takes what
// those bytes may hold and nothing more: cursor movements, carriage returns and line feeds, SGR
// colours, the erase of the whole screen (in the background colour), and the glyphs cells are drawn
// with (space, full block, the half blocks and the quadrants). Anything else, a movement off the
// screen, a relative one from a column that is not known, or a line feed that would scroll, is an
// error: the screen stops there and says why.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace termscreen {

// How colours are read: as 0xRRGGBB (38;2 and 48;2, and the 256-colour palette's numbers 16-255
// as their standard colours), or as palette numbers (38;5 and 48;5, and 30-37, 90-97, 40-47,
// 100-107 as 0-15).
enum class Inks { rgb, palette };

// The colour of a cell that was not drawn, or was drawn in a colour not given.
constexpr uint32_t unknown = 0xFFFFFFFF;

class Screen {
  public:
    Screen(int columns, int rows, Inks inks)
        : columns_(columns),
          rows_(rows),
          inks_(inks),
          cells_(4 * static_cast<size_t>(columns) * static_cast<size_t>(rows), unknown) {}

    // A pane's captured lines, each from the first column of the next row on, the colours
    // carrying on from one line to the next as the capture writes them. Lines beyond `rows`
    // are left out.
    static Screen from_capture(const std::string& text, int columns, int rows, Inks inks) {
        Screen screen(columns, rows, inks);
        size_t start = 0;
        for (int row = 0; row < rows && start < text.size(); ++row) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            screen.row_ = row;
            screen.column_ = 0;
            screen.write(std::string_view(text).substr(start, end - start));
            start = end + 1;
        }
        return screen;
    }

    // The cell's upper quadrants in `upper`, its lower ones in `lower`.
    void set(int column, int row, uint32_t upper, uint32_t lower) {
        for (int quadrant = 0; quadrant < 4; ++quadrant) {
            cells_[at(column, row) + static_cast<size_t>(quadrant)] = quadrant < 2 ? upper : lower;
        }
    }
    // Quadrant 0 upper left, 1 upper right, 2 lower left, 3 lower right.
    uint32_t quadrant(int column, int row, int quadrant) const {
        return cells_[at(column, row) + static_cast<size_t>(quadrant)];
    }
    // The upper and lower halves, by their left quadrants.
    uint32_t upper(int column, int row) const { return quadrant(column, row, 0); }
    uint32_t lower(int column, int row) const { return quadrant(column, row, 2); }
    const std::string& error() const { return error_; }

    // Every cell drawn in known colours, and nothing wrong on the way.
    bool drawn() const {
        if (!error_.empty()) return false;
        for (uint32_t ink : cells_) {
            if (ink == unknown) return false;
        }
        return true;
    }

    // Plays `bytes` as the terminal would (autowrap off).
    void write(std::string_view bytes) {
        for (size_t i = 0; i < bytes.size() && error_.empty();) {
            if (bytes[i] == '\x1b') {
                i = control(bytes, i);
                continue;
            }
            if (bytes[i] == '\r') {
                column_ = 0;
            } else if (bytes[i] == '\n') {
                if (row_ < 0 || row_ + 1 >= rows_) fail("a line feed from the last row or none");
                ++row_;
                if (column_ != 0) column_ = -1;  // whether it went back to 0 depends on the tty
            } else {
                for (const Glyph& glyph : glyphs) {
                    if (bytes.substr(i).starts_with(glyph.bytes)) {
                        draw(glyph);
                        i += glyph.bytes.size();
                        break;
                    }
                    if (&glyph == &glyphs[15]) fail("a byte that is no glyph");
                }
                continue;
            }
            ++i;
        }
    }

  private:
    struct Glyph {
        std::string_view bytes;
        int foreground;  // the quadrants drawn in the foreground: 1, 2, 4, 8 as numbered above
    };
    static constexpr Glyph glyphs[16] = {
        {"\xe2\x96\x80", 3}, {"\xe2\x96\x84", 12}, {"\xe2\x96\x88", 15}, {" ", 0},
        {"\xe2\x96\x98", 1}, {"\xe2\x96\x9d", 2},  {"\xe2\x96\x96", 4},  {"\xe2\x96\x97", 8},
        {"\xe2\x96\x8c", 5}, {"\xe2\x96\x90", 10}, {"\xe2\x96\x9e", 6},  {"\xe2\x96\x9a", 9},
        {"\xe2\x96\x9b", 7}, {"\xe2\x96\x9c", 11}, {"\xe2\x96\x99", 13}, {"\xe2\x96\x9f", 14}};

    size_t at(int column, int row) const {
        return 4 * (static_cast<size_t>(row) * static_cast<size_t>(columns_) +
                    static_cast<size_t>(column));
    }
    void fail(const std::string& why) {
        if (error_.empty()) {
            error_ =
                why + " at row " + std::to_string(row_) + ", column " + std::to_string(column_);
        }
    }

    void draw(const Glyph& glyph) {
        if (row_ < 0 || column_ < 0) return fail("a glyph where the cursor is not known");
        for (int quadrant = 0; quadrant < 4; ++quadrant) {
            cells_[at(column_, row_) + static_cast<size_t>(quadrant)] =
                (glyph.foreground >> quadrant & 1) != 0 ? foreground_ : background_;
        }
        column_ = column_ + 1 < columns_ ? column_ + 1 : -1;
    }

    // An escape sequence from bytes[i]; where the next byte is.
    size_t control(std::string_view bytes, size_t i) {
        if (bytes.substr(i, 2) != "\x1b[") return fail("an escape that is no CSI"), i;
        size_t end = i + 2;
        while (end < bytes.size() && (bytes[end] == '?' || bytes[end] == ';' ||
                                      (bytes[end] >= '0' && bytes[end] <= '9'))) {
            ++end;
        }
        if (end == bytes.size()) return fail("an unfinished CSI"), end;
        const std::string_view parameters = bytes.substr(i + 2, end - i - 2);
        const char final = bytes[end];
        if (parameters == "?2026" && (final == 'h' || final == 'l')) return end + 1;
        std::vector<int> numbers;
        for (size_t from = 0; from <= parameters.size();) {
            size_t to = parameters.find(';', from);
            if (to == std::string_view::npos) to = parameters.size();
            const std::string number(parameters.substr(from, to - from));
            if (number.find('?') != std::string::npos) return fail("a private mode"), end + 1;
            numbers.push_back(number.empty() ? 0 : std::atoi(number.c_str()));
            from = to + 1;
        }
        const int n = std::max(numbers[0], 1);
        const auto across = [&](int to) {
            if (column_ < 0) return fail("a relative move from a column not known");
            move(row_, to);
        };
        switch (final) {
            case 'm':
                return colours(numbers), end + 1;
            case 'H':
                move(n - 1, numbers.size() > 1 ? std::max(numbers[1], 1) - 1 : 0);
                break;
            case 'A':
            case 'B':
                if (row_ < 0) return fail("a relative move from a row not known"), end + 1;
                move(final == 'A' ? row_ - n : row_ + n, column_);
                break;
            case 'C':
                across(column_ + n);
                break;
            case 'D':
                across(column_ - n);
                break;
            case 'G':
                move(row_, n - 1);
                break;
            case 'd':
                move(n - 1, column_);
                break;
            case 'J':
                if (numbers[0] != 2) return fail("an erase of part of the screen"), end + 1;
                std::fill(cells_.begin(), cells_.end(), background_);
                break;
            default:
                fail(std::string("CSI ") + final);
        }
        return end + 1;
    }

    // Terminals stop a movement at the edge; the host never relies on it.
    void move(int row, int column) {
        if (row < 0 || row >= rows_ || column >= columns_ || column < -1) {
            return fail("a move off the screen");
        }
        row_ = row;
        column_ = column;
    }

    void colours(const std::vector<int>& numbers) {
        for (size_t i = 0; i < numbers.size() && error_.empty(); ++i) {
            const int n = numbers[i];
            if (n == 0) {
                foreground_ = background_ = unknown;
            } else if (n == 39 || n == 49) {
                (n == 39 ? foreground_ : background_) = unknown;
            } else if (n == 38 || n == 48) {
                uint32_t& ink = n == 38 ? foreground_ : background_;
                if (i + 2 < numbers.size() && numbers[i + 1] == 5) {
                    ink = palette_colour(numbers[i + 2]);
                    i += 2;
                } else if (i + 4 < numbers.size() && numbers[i + 1] == 2) {
                    ink = inks_ == Inks::rgb
                              ? static_cast<uint32_t>(numbers[i + 2] << 16 | numbers[i + 3] << 8 |
                                                      numbers[i + 4])
                              : unknown;
                    i += 4;
                } else {
                    fail("an extended colour cut short");
                }
            } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
                foreground_ = console_colour(n % 10 + (n >= 90 ? 8 : 0));
            } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) {
                background_ = console_colour(n % 10 + (n >= 100 ? 8 : 0));
            } else {
                fail("SGR " + std::to_string(n));
            }
        }
    }

    uint32_t console_colour(int number) const { return inks_ == Inks::palette ? number : unknown; }

    uint32_t palette_colour(int number) const {
        if (inks_ == Inks::palette) return static_cast<uint32_t>(number);
        if (number < 16 || number > 255) return unknown;
        static constexpr uint32_t levels[6] = {0, 95, 135, 175, 215, 255};
        if (number >= 232) return 0x010101u * static_cast<uint32_t>(8 + 10 * (number - 232));
        const int cube = number - 16;
        return levels[cube / 36] << 16 | levels[cube / 6 % 6] << 8 | levels[cube % 6];
    }

    int columns_, rows_;
    Inks inks_;
    std::vector<uint32_t> cells_;  // the four quadrants' inks of each cell, row by row
    int row_ = -1, column_ = -1;   // the cursor, -1 where not known
    uint32_t foreground_ = unknown, background_ = unknown;
    std::string error_;
};

}  // namespace termscreen
