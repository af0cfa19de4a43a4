#include "host/terminal/cell_painting.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/terminal/cell_writer.hpp"

namespace host {
namespace {

// A glyph for a cell, what drawing it takes with the pen it was chosen for, and the pen after.
struct Choice {
    Glyph glyph = Glyph::space;
    size_t cost = 0;
    Pen pen;
};

// Paints cells in turn, each with the glyph that costs least together with the cheapest glyph
// of the cell painted after it (the pen carries over a movement); the cursor crosses unchanged
// cells by painting them again where that is shorter than moving it. Choosing over the whole
// row instead saves a fraction of a per cent of firead's bytes for three times the work.
class CellPainter {
  public:
    CellPainter(const CellGrid& grid, ColourDepth depth) : grid_(grid), writer_(grid, depth) {}

    // The screen around the grid black, before anything is painted on it.
    void erase_around(uint32_t black) { writer_.erase(black); }

    std::string paint(const std::vector<Cursor>& cells) {
        Cell next = cells.empty() ? Cell{} : cell_at(cells.front());
        for (size_t i = 0; i < cells.size(); ++i) {
            cross_to(cells[i]);
            const Cell cell = next;
            const bool more = i + 1 < cells.size();
            if (more) next = cell_at(cells[i + 1]);
            draw(cell, choose(writer_.pen(), cell, more ? &next : nullptr));
        }
        return writer_.bytes();
    }

  private:
    // A cell to paint: where, its inks and the sizes of their colours' parameters.
    struct Cell {
        Cursor place;
        uint32_t upper = 0, lower = 0;
        uint8_t shape = CellGrid::upper_half;
        uint8_t foreground[2] = {}, background[2] = {};  // of upper and lower
    };

    Cell cell_at(Cursor place) {
        Cell cell{place, grid_.upper(place.column, place.row), grid_.lower(place.column, place.row),
                  grid_.shape(place.column, place.row)};
        ColourCodes& codes = writer_.codes();
        cell.foreground[0] = static_cast<uint8_t>(codes.foreground(cell.upper).size());
        cell.foreground[1] = static_cast<uint8_t>(codes.foreground(cell.lower).size());
        cell.background[0] = static_cast<uint8_t>(codes.background(cell.upper).size());
        cell.background[1] = static_cast<uint8_t>(codes.background(cell.lower).size());
        return cell;
    }

    // Paints the unchanged cells between the cursor and `to` again if that is shorter than
    // moving the cursor over them (which the writer does by itself).
    void cross_to(Cursor to) {
        const Cursor from = writer_.cursor();
        if (from == to || from.row != to.row || from.column < 0 || from.column > to.column) {
            return;
        }
        const size_t move = shortest_move(from, to).size();
        if (static_cast<size_t>(to.column - from.column) >= move) return;
        Pen pen = writer_.pen();
        size_t again = 0;
        std::vector<Cell>& gap = gap_;
        gap.assign(1, cell_at(from));
        for (int column = from.column; column < to.column && again < move; ++column) {
            gap.push_back(cell_at({to.row, column + 1}));
            const Choice choice = choose(pen, gap[gap.size() - 2], &gap.back());
            again += choice.cost;
            pen = choice.pen;
        }
        if (again >= move) return;
        for (size_t i = 0; i + 1 < gap.size(); ++i) {
            draw(gap[i], choose(writer_.pen(), gap[i], &gap[i + 1]));
        }
    }

    Choice choose(Pen pen, const Cell& cell, const Cell* next) const {
        Choice best;
        size_t best_total = SIZE_MAX;
        for (Glyph glyph : glyphs_for(cell.upper, cell.lower)) {
            const Choice choice = cost_of(glyph, pen, cell);
            size_t total = choice.cost;
            if (next != nullptr) total += cheapest(choice.pen, *next);
            if (total < best_total) {
                best = choice;
                best_total = total;
            }
        }
        return best;
    }

    size_t cheapest(Pen pen, const Cell& cell) const {
        size_t best = SIZE_MAX;
        for (Glyph glyph : glyphs_for(cell.upper, cell.lower)) {
            best = std::min(best, cost_of(glyph, pen, cell).cost);
        }
        return best;
    }

    static Choice cost_of(Glyph glyph, Pen pen, const Cell& cell) {
        const Pen after = pen_for(glyph, cell.upper, cell.lower, pen);
        const size_t foreground = after.foreground == pen.foreground ? 0
                                  : after.foreground == cell.upper   ? cell.foreground[0]
                                                                     : cell.foreground[1];
        const size_t background = after.background == pen.background ? 0
                                  : after.background == cell.upper   ? cell.background[0]
                                                                     : cell.background[1];
        return {glyph, sgr_size(foreground, background) + glyph_bytes(glyph, cell.shape).size(),
                after};
    }

    void draw(const Cell& cell, const Choice& choice) {
        writer_.draw(cell.place.column, cell.place.row, choice.glyph, cell.upper, cell.lower,
                     cell.shape);
    }

    const CellGrid& grid_;
    CellWriter writer_;
    std::vector<Cell> gap_;
};

}  // namespace

std::string paint_cells(const CellGrid& shown, const CellGrid& next, ColourDepth depth) {
    const bool redraw_all = !shown.same_place(next);
    std::vector<Cursor> changed;
    for (int row = 0; row < next.rows; ++row) {
        for (int column = 0; column < next.columns; ++column) {
            const bool two_inks = next.upper(column, row) != next.lower(column, row);
            if (redraw_all || shown.upper(column, row) != next.upper(column, row) ||
                shown.lower(column, row) != next.lower(column, row) ||
                (two_inks && shown.shape(column, row) != next.shape(column, row))) {
                changed.push_back({row, column});
            }
        }
    }
    CellPainter painter(next, depth);
    if (redraw_all && !next.fills_screen()) painter.erase_around(black_ink(depth));
    return "\x1b[?2026h" + painter.paint(changed) + "\x1b[?2026l";
}

}  // namespace host
