#pragma once
// The shortest way to put a terminal's cursor somewhere: a full position, or a step from where
// it is (carriage return, line feeds, the relative and the one-axis moves), whichever is fewer
// bytes. Line feeds only ever go down to a row that exists, so they never scroll; a bare line
// feed always follows a carriage return, so the result is the same whether or not the terminal
// turns line feeds into new lines.
#include <string>

namespace host {

// Where the cursor is: a row and column counted from 0, either -1 when not known. After the last
// column has been written (autowrap off) the row is known and the column is not.
struct Cursor {
    int row = -1, column = -1;

    bool operator==(const Cursor&) const = default;
};

// The bytes that move the cursor from `from` to `to` (which must be a known cell).
std::string cursor_move(Cursor from, Cursor to);

}  // namespace host
