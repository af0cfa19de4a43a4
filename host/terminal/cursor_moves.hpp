#pragma once
// The shortest way to put a terminal's cursor somewhere: a full position, or a step from where
// it is (carriage return, line feeds, the relative and the one-axis moves), whichever is fewer
// bytes. Line feeds only ever go down to a row that exists, so they never scroll, and only after
// a carriage return, so the result is the same whether or not the terminal turns line feeds into
// new lines.
#include <cstddef>
#include <string>

namespace host {

// Where the cursor is: a row and column counted from 0, either -1 when not known. After the last
// column has been written (autowrap off) the row is known and the column is not.
struct Cursor {
    int row = -1, column = -1;

    bool operator==(const Cursor&) const = default;
};

// One movement: at most two steps, the first to the right row, the second to the right column.
class CursorMove {
  public:
    enum class Step : unsigned char {
        none,
        position,         // to row n, column m (CUP)
        up,               // n rows (CUU)
        down,             // n rows (CUD)
        to_row,           // row n (VPA)
        return_and_feed,  // carriage return, n line feeds
        left,             // n columns (CUB)
        right,            // n columns (CUF)
        to_column,        // column n (CHA)
        carriage_return,
    };
    struct Part {
        Step step = Step::none;
        int n = 0, m = 0;
    };

    CursorMove(Part first, Part second) : first_(first), second_(second) {}
    size_t size() const;
    void append_to(std::string& out) const;

  private:
    Part first_, second_;
};

// The fewest bytes that move the cursor from `from` to `to` (which must be a known cell).
CursorMove shortest_move(Cursor from, Cursor to);

}  // namespace host
