#include "host/terminal/cell_painting.hpp"

#include <vector>

#include "host/terminal/cell_writer.hpp"

namespace host {
namespace {

// Ways beyond the four cheapest hardly ever win in the end (sixteen paint firead in the same
// bytes), and each one kept adds to the work of every cell.
constexpr size_t most_ways = 4;

// A step of one way of painting the update: a glyph drawn at a cell, the pen it leaves, and
// what the way has cost up to here. Moving the cursor takes no step of its own: every way does
// it at the same places, for the same bytes.
struct Step {
    Glyph glyph = Glyph::space;
    int column = 0, row = 0;
    Pen pen;
    size_t cost = 0;
    int previous = -1;  // -1: the start, before any glyph (which the cursor may be moved from)
};

// Keeps every way of painting the cells so far that may still turn out the cheapest. The pen is
// all that tells the ways apart; a way is dropped as soon as another reaches its pen more
// cheaply, counting the colours that would turn one pen into the other.
class RowPainter {
  public:
    RowPainter(const CellGrid& grid, ColourDepth depth)
        : grid_(grid), depth_(depth), sizes_(depth) {
        steps_.emplace_back();
        ways_.push_back(0);
    }

    void paint(int column, int row) {
        cross_to(column, row);
        draw(ways_, column, row);
        cursor_ = CellWriter::after(column, row, grid_.columns);
    }

    // The bytes of the cheapest way.
    std::string bytes() const {
        std::vector<int> path;
        for (int at = ways_.front(); steps_[static_cast<size_t>(at)].previous >= 0;
             at = steps_[static_cast<size_t>(at)].previous) {
            path.push_back(at);
        }
        CellWriter writer(grid_.columns, depth_);
        for (auto at = path.rbegin(); at != path.rend(); ++at) {
            const Step& step = steps_[static_cast<size_t>(*at)];
            writer.draw(step.column, step.row, step.glyph, grid_.upper(step.column, step.row),
                        grid_.lower(step.column, step.row));
        }
        return writer.bytes();
    }

  private:
    // Brings every way to (column, row): by a cursor movement, or by painting the unchanged
    // cells between again, which can only be shorter when there are fewer of them than the
    // movement has bytes.
    void cross_to(int column, int row) {
        const Cursor to{row, column};
        if (cursor_ == to) return;
        const size_t move = shortest_move(cursor_, to).size();
        crossed_.clear();
        for (int way : ways_) {
            crossed_.push_back(steps_[static_cast<size_t>(way)]);
            crossed_.back().cost += move;
        }
        if (cursor_.row == row && cursor_.column >= 0 && cursor_.column < column &&
            static_cast<size_t>(column - cursor_.column) < move) {
            std::vector<int> again = ways_;
            for (int c = cursor_.column; c < column; ++c) draw(again, c, row);
            for (int way : again) crossed_.push_back(steps_[static_cast<size_t>(way)]);
        }
        keep_cheapest(crossed_, ways_);
        cursor_ = to;
    }

    // Takes every way one cell further, by each glyph that can show the cell.
    void draw(std::vector<int>& ways, int column, int row) {
        const uint32_t upper = grid_.upper(column, row), lower = grid_.lower(column, row);
        drawn_.clear();
        for (int way : ways) {
            const Step& from = steps_[static_cast<size_t>(way)];
            for (Glyph glyph : glyphs_for(upper, lower)) {
                Step step;
                step.glyph = glyph;
                step.column = column;
                step.row = row;
                step.pen = pen_for(glyph, upper, lower, from.pen);
                step.cost =
                    from.cost + sizes_.change(from.pen, step.pen) + glyph_bytes(glyph).size();
                step.previous = way;
                drawn_.push_back(step);
            }
        }
        keep_cheapest(drawn_, ways);
    }

    // Makes `ways` the cheapest of the candidate steps, cheapest first, without those another
    // beats: one whose pen, turned into theirs, would still cost no more.
    void keep_cheapest(std::vector<Step>& candidates, std::vector<int>& ways) {
        // In the order found among equals; there are only a few.
        for (size_t i = 1; i < candidates.size(); ++i) {
            const Step step = candidates[i];
            size_t j = i;
            for (; j > 0 && candidates[j - 1].cost > step.cost; --j) {
                candidates[j] = candidates[j - 1];
            }
            candidates[j] = step;
        }
        const size_t first = steps_.size();
        ways.clear();
        for (const Step& candidate : candidates) {
            bool beaten = false;
            for (size_t k = first; k < steps_.size() && !beaten; ++k) {
                const Step& by = steps_[k];
                beaten = by.cost + sizes_.change(by.pen, candidate.pen) <= candidate.cost;
            }
            if (beaten) continue;
            ways.push_back(static_cast<int>(steps_.size()));
            steps_.push_back(candidate);
            if (ways.size() == most_ways) break;
        }
    }

    const CellGrid& grid_;
    ColourDepth depth_;
    ColourSizes sizes_;
    std::vector<Step> steps_;            // the steps of the ways kept; each way is its last step
    std::vector<int> ways_;              // the ways worth going on with, cheapest first
    Cursor cursor_;                      // where every way has left the cursor
    std::vector<Step> crossed_, drawn_;  // candidates, kept for their room from cell to cell
};

}  // namespace

std::string paint_cells(const CellGrid& shown, const CellGrid& next, ColourDepth depth) {
    const bool redraw_all = shown.columns != next.columns || shown.rows != next.rows;
    RowPainter painter(next, depth);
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
