/*
 * Finds the cheapest escape sequence for a cursor movement by comparing the byte counts of the
 * candidates, without building their text. A full position is the starting choice; each way of
 * reaching the row is then paired with each way of reaching the column, and a pair replaces the
 * best so far only when it is shorter. Sizes and bytes come from two separate switches over the
 * same steps, which must agree for the comparison to mean anything.
 */
#include "host/terminal/cursor_moves.hpp"

#include <cstdlib>

namespace host {
namespace {

using Step = CursorMove::Step;
using Part = CursorMove::Part;

// Expects n of 0 or more; 0 counts as one digit.
size_t digits(int n) {
    size_t count = 1;
    for (; n >= 10; n /= 10) ++count;
    return count;
}

// Parameters are 1 from 0 on; a parameter of 1 is left out, being every movement's default.
size_t parameter_size(int n) {
    return n == 1 ? 0 : digits(n);
}

void append_parameter(std::string& out, int n) {
    if (n != 1) out += std::to_string(n);
}

size_t part_size(const Part& part) {
    switch (part.step) {
        case Step::none:
            return 0;
        // Column 9 of row 0 needs its row written too, as ESC [ 1;10H: 3 + 1 + 1 + 2 = 7 bytes.
        case Step::position:
            // ESC [ row ; column H, where 1;1 is ESC [ H and row;1 is ESC [ row H.
            return 3 + (part.n > 0 || part.m > 0 ? digits(part.n + 1) : 0) +
                   (part.m > 0 ? 1 + digits(part.m + 1) : 0);
        case Step::up:
        case Step::down:
        case Step::left:
        case Step::right:
            return 3 + parameter_size(part.n);
        case Step::to_row:
        case Step::to_column:
            // Rows and columns count from 0 here and from 1 in the terminal, so row 0 becomes the
            // default parameter and costs nothing.
            return 3 + parameter_size(part.n + 1);
        case Step::return_and_feed:
            return 1 + static_cast<size_t>(part.n);
        case Step::carriage_return:
            return 1;
    }
    return 0;
}

// Must write exactly as many bytes as part_size counts for the same part; a new step needs a case
// in both.
void append_part(std::string& out, const Part& part) {
    const auto control = [&](int n, char final) {
        out += "\x1b[";
        append_parameter(out, n);
        out += final;
    };
    switch (part.step) {
        case Step::none:
            return;
        case Step::position:
            out += "\x1b[";
            if (part.n > 0 || part.m > 0) out += std::to_string(part.n + 1);
            if (part.m > 0) out += ';' + std::to_string(part.m + 1);
            out += 'H';
            return;
        case Step::up:
            return control(part.n, 'A');
        case Step::down:
            return control(part.n, 'B');
        case Step::right:
            return control(part.n, 'C');
        case Step::left:
            return control(part.n, 'D');
        case Step::to_row:
            return control(part.n + 1, 'd');
        case Step::to_column:
            return control(part.n + 1, 'G');
        case Step::return_and_feed:
            out += '\r';
            out.append(static_cast<size_t>(part.n), '\n');
            return;
        case Step::carriage_return:
            out += '\r';
            return;
    }
}

}  // namespace

size_t CursorMove::size() const {
    return part_size(first_) + part_size(second_);
}

void CursorMove::append_to(std::string& out) const {
    append_part(out, first_);
    append_part(out, second_);
}

CursorMove shortest_move(Cursor from, Cursor to) {
    CursorMove best({Step::position, to.row, to.column}, {});
    // With the row unknown, nothing relative can be trusted to arrive, and only the full position
    // remains.
    if (from.row < 0) return best;
    size_t best_size = best.size();
    const auto consider = [&](Part first, Part second) {
        const CursorMove way(first, second);
        // On a tie the earlier candidate stays. From column 3 to 7 in one row, ESC [ 4C and ESC [
        // 8G both take 4 bytes, and the relative move, tried first, wins.
        if (way.size() < best_size) {
            best = way;
            best_size = way.size();
        }
    };
    // First to the row, keeping the column or (carriage return and line feeds) going to the
    // first one; then across.
    struct Vertical {
        Part part;
        int column;
    };
    const int rows = to.row - from.row;
    // Three at the most: the relative move, the absolute row, and the return with line feeds.
    Vertical verticals[3];
    size_t count = 0;
    if (rows == 0) {
        verticals[count++] = {{}, from.column};
    } else {
        verticals[count++] = {{rows > 0 ? Step::down : Step::up, std::abs(rows)}, from.column};
        // Beats the relative move when the distance has more digits than the target: from row 20
        // to 3, ESC [ 4d is 4 bytes and ESC [ 17A is 5.
        verticals[count++] = {{Step::to_row, to.row}, from.column};
    }
    // This also makes an unknown column known, as 0. From (12, -1) to (13, 4), return, feed and
    // ESC [ 4C take 6 bytes, against 7 for the full position.
    if (rows > 0 && rows <= 3) verticals[count++] = {{Step::return_and_feed, rows}, 0};
    for (size_t i = 0; i < count; ++i) {
        const Vertical& v = verticals[i];
        if (v.column == to.column) consider(v.part, {});
        // An unknown column (-1) rules out relative steps; the absolute column and the carriage
        // return below work from anywhere.
        if (v.column >= 0 && v.column != to.column) {
            const int columns = to.column - v.column;
            consider(v.part, {columns > 0 ? Step::right : Step::left, std::abs(columns)});
        }
        consider(v.part, {Step::to_column, to.column});
        if (to.column == 0) consider(v.part, {Step::carriage_return});
    }
    return best;
}

}  // namespace host
