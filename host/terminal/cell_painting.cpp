#include "host/terminal/cell_painting.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "host/terminal/cursor_moves.hpp"

namespace host {
namespace {

// A colour the pen has not been given in this update (no ink is this: colours take 24 bits).
constexpr uint32_t no_ink = 0xFFFFFFFF;

// The ways worth going on with are seldom more than a handful; this bounds the work in the
// rare stretch where more of them stay close.
constexpr size_t most_ways = 16;

// One colour's SGR parameters, in the shortest form that gives exactly that colour.
class ColourCode {
  public:
    ColourCode(bool foreground, uint32_t ink, ColourDepth depth) {
        if (depth == ColourDepth::palette_16) {
            // 30-37 and 40-47, the bright ones 90-97 and 100-107.
            put_number((ink >= 8 ? (foreground ? 90 : 100) : (foreground ? 30 : 40)) + ink % 8);
            return;
        }
        put(foreground ? "3" : "4");
        const int number =
            depth == ColourDepth::true_colour ? exact_palette_number(ink) : static_cast<int>(ink);
        if (number >= 0) {
            put("8;5;");
            put_number(static_cast<uint32_t>(number));
            return;
        }
        put("8;2;");
        put_number(ink >> 16);
        put(";");
        put_number((ink >> 8) & 0xFF);
        put(";");
        put_number(ink & 0xFF);
    }

    std::string_view text() const { return {text_, size_}; }
    size_t size() const { return size_; }

  private:
    void put(std::string_view part) {
        std::copy(part.begin(), part.end(), text_ + size_);
        size_ += part.size();
    }
    void put_number(uint32_t n) {
        char digits[10];
        size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n != 0);
        while (count > 0) text_[size_++] = digits[--count];
    }

    char text_[20];  // "48;2;255;255;255" at the most
    size_t size_ = 0;
};

// The bytes of one SGR sequence setting colours whose parameters take these sizes (0: that
// colour is not set); none at all when neither is.
size_t sgr_size(size_t foreground, size_t background) {
    if (foreground == 0 && background == 0) return 0;
    return 3 + foreground + background + (foreground != 0 && background != 0 ? 1 : 0);
}

struct Pen {
    uint32_t foreground = no_ink, background = no_ink;
};

// What a step of painting does: draws one of the glyphs at a cell, or moves the cursor there.
enum class Action : uint8_t { start, move, upper_half, lower_half, space, full_block };

std::string_view glyph_bytes(Action glyph) {
    switch (glyph) {
        case Action::upper_half:
            return "\xe2\x96\x80";
        case Action::lower_half:
            return "\xe2\x96\x84";
        case Action::full_block:
            return "\xe2\x96\x88";
        case Action::space:
            return " ";
        case Action::start:
        case Action::move:
            break;
    }
    return {};
}

// The colours a glyph needs the pen to have for it to show `upper` over `lower`.
Pen needs(Action glyph, uint32_t upper, uint32_t lower) {
    switch (glyph) {
        case Action::upper_half:
            return {upper, lower};
        case Action::lower_half:
            return {lower, upper};
        case Action::full_block:
            return {upper, no_ink};
        case Action::space:
            return {no_ink, upper};
        case Action::start:
        case Action::move:
            break;
    }
    return {};
}

// A step of one way of painting the update: what it does, the pen it leaves (with its colours'
// code sizes), and what the way has cost up to here.
struct Step {
    Action action = Action::start;
    int column = 0, row = 0;  // of the glyph drawn, or where the cursor was moved to
    Pen pen;
    size_t foreground_size = 0, background_size = 0;
    size_t cost = 0;
    int previous = -1;
};

// Paints cells one after another, keeping every way of doing it that may still turn out the
// cheapest: which glyph each cell is drawn with, and whether the cursor is moved over unchanged
// cells or they are painted again. The pen is all that tells the ways apart; a way is dropped as
// soon as another reaches its pen more cheaply, counting the colours that would turn one pen
// into the other.
class CellPainter {
  public:
    CellPainter(const CellGrid& grid, ColourDepth depth) : grid_(grid), depth_(depth) {
        steps_.reserve(8 * grid.inks.size());
        steps_.emplace_back();
        ways_.push_back(0);
    }

    void paint(int column, int row) {
        cross_to(column, row);
        draw(ways_, column, row);
        cursor_ = after(column, row);
    }

    // The bytes of the cheapest way.
    std::string bytes() const {
        std::vector<int> path;
        for (int at = ways_.front(); at > 0; at = steps_[static_cast<size_t>(at)].previous) {
            path.push_back(at);
        }
        std::string out;
        Cursor cursor;
        Pen pen;
        for (auto at = path.rbegin(); at != path.rend(); ++at) {
            const Step& step = steps_[static_cast<size_t>(*at)];
            if (step.action == Action::move) {
                out += cursor_move(cursor, {step.row, step.column});
                cursor = {step.row, step.column};
                continue;
            }
            const bool new_foreground = step.pen.foreground != pen.foreground;
            const bool new_background = step.pen.background != pen.background;
            if (new_foreground || new_background) {
                out += "\x1b[";
                if (new_foreground) out += ColourCode(true, step.pen.foreground, depth_).text();
                if (new_foreground && new_background) out += ';';
                if (new_background) out += ColourCode(false, step.pen.background, depth_).text();
                out += 'm';
            }
            out += glyph_bytes(step.action);
            pen = step.pen;
            cursor = after(step.column, step.row);
        }
        return out;
    }

  private:
    // Where the cursor is once (column, row) has been drawn: autowrap is off, so after the last
    // column it waits at the edge, where the terminals do not agree on its column.
    Cursor after(int column, int row) const {
        return {row, column + 1 < grid_.columns ? column + 1 : -1};
    }

    // Brings every way to (column, row): by a cursor movement, or by painting the unchanged
    // cells between again, which can only be shorter when there are fewer of them than the
    // movement has bytes.
    void cross_to(int column, int row) {
        const Cursor to{row, column};
        if (cursor_ == to) return;
        const std::string move = cursor_move(cursor_, to);
        std::vector<int>& crossed = crossed_;
        crossed.clear();
        for (int way : ways_) {
            Step step = steps_[static_cast<size_t>(way)];
            step.action = Action::move;
            step.column = column;
            step.row = row;
            step.cost += move.size();
            step.previous = way;
            crossed.push_back(add(step));
        }
        if (cursor_.row == row && cursor_.column >= 0 && cursor_.column < column &&
            static_cast<size_t>(column - cursor_.column) < move.size()) {
            again_ = ways_;
            for (int c = cursor_.column; c < column; ++c) draw(again_, c, row);
            crossed.insert(crossed.end(), again_.begin(), again_.end());
        }
        keep_cheapest(crossed);
        ways_.swap(crossed);
        cursor_ = to;
    }

    // Takes every way one cell further, by each glyph that can show the cell.
    void draw(std::vector<int>& ways, int column, int row) {
        const uint32_t upper = grid_.upper(column, row), lower = grid_.lower(column, row);
        static constexpr Action two_colours[] = {Action::upper_half, Action::lower_half};
        static constexpr Action one_colour[] = {Action::space, Action::full_block,
                                                Action::upper_half};
        const std::span<const Action> glyphs =
            upper != lower ? std::span<const Action>(two_colours) : one_colour;
        std::vector<int>& drawn = drawn_;
        drawn.clear();
        for (int way : ways) {
            for (Action glyph : glyphs) {
                Step step = steps_[static_cast<size_t>(way)];
                const Pen need = needs(glyph, upper, lower);
                size_t foreground = 0, background = 0;
                if (need.foreground != no_ink && need.foreground != step.pen.foreground) {
                    step.pen.foreground = need.foreground;
                    step.foreground_size = foreground = code_size(true, need.foreground);
                }
                if (need.background != no_ink && need.background != step.pen.background) {
                    step.pen.background = need.background;
                    step.background_size = background = code_size(false, need.background);
                }
                step.action = glyph;
                step.column = column;
                step.row = row;
                step.cost += sgr_size(foreground, background) + glyph_bytes(glyph).size();
                step.previous = way;
                drawn.push_back(add(step));
            }
        }
        keep_cheapest(drawn);
        ways.swap(drawn);
    }

    // Leaves the cheapest ways, cheapest first, without those another way beats: one whose
    // pen, turned into theirs, would still cost no more.
    void keep_cheapest(std::vector<int>& ways) const {
        const auto cost = [&](int way) { return steps_[static_cast<size_t>(way)].cost; };
        // In order found among equals; there are only a few.
        for (size_t i = 1; i < ways.size(); ++i) {
            const int way = ways[i];
            size_t j = i;
            for (; j > 0 && cost(ways[j - 1]) > cost(way); --j) ways[j] = ways[j - 1];
            ways[j] = way;
        }
        size_t kept = 0;
        for (size_t i = 0; i < ways.size() && kept < most_ways; ++i) {
            const Step& step = steps_[static_cast<size_t>(ways[i])];
            const auto beats = [&](int other) {
                const Step& by = steps_[static_cast<size_t>(other)];
                const bool foreground =
                    step.pen.foreground != no_ink && step.pen.foreground != by.pen.foreground;
                const bool background =
                    step.pen.background != no_ink && step.pen.background != by.pen.background;
                return by.cost + sgr_size(foreground ? step.foreground_size : 0,
                                          background ? step.background_size : 0) <=
                       step.cost;
            };
            if (std::none_of(ways.begin(), ways.begin() + static_cast<std::ptrdiff_t>(kept),
                             beats)) {
                ways[kept++] = ways[i];
            }
        }
        ways.resize(kept);
    }

    // The size of a colour's code, remembered for each of the few inks a picture has.
    size_t code_size(bool foreground, uint32_t ink) {
        CodeSizes& known = code_sizes_[(ink * 2654435761u) >> 23];
        if (known.ink != ink) {
            known = {ink, static_cast<uint8_t>(ColourCode(true, ink, depth_).size()),
                     static_cast<uint8_t>(ColourCode(false, ink, depth_).size())};
        }
        return foreground ? known.foreground : known.background;
    }

    int add(const Step& step) {
        steps_.push_back(step);
        return static_cast<int>(steps_.size() - 1);
    }

    const CellGrid& grid_;
    ColourDepth depth_;
    std::vector<Step> steps_;                   // every way's steps; each way is its last step
    std::vector<int> ways_;                     // the ways worth going on with, cheapest first
    Cursor cursor_;                             // where every way has left the cursor
    std::vector<int> crossed_, again_, drawn_;  // kept for their room from cell to cell
    struct CodeSizes {
        uint32_t ink = no_ink;
        uint8_t foreground = 0, background = 0;
    };
    std::array<CodeSizes, 512> code_sizes_{};
};

}  // namespace

std::string paint_cells(const CellGrid& shown, const CellGrid& next, ColourDepth depth) {
    const bool redraw_all = shown.columns != next.columns || shown.rows != next.rows;
    CellPainter painter(next, depth);
    for (int row = 0; row < next.rows; ++row) {
        for (int column = 0; column < next.columns; ++column) {
            if (redraw_all || shown.upper(column, row) != next.upper(column, row) ||
                shown.lower(column, row) != next.lower(column, row)) {
                painter.paint(column, row);
            }
        }
    }
    return "\x1b[?2026h" + painter.bytes() + "\x1b[?2026l";
}

}  // namespace host
