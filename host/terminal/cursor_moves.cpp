#include "host/terminal/cursor_moves.hpp"

#include <cstdlib>
#include <vector>

namespace host {
namespace {

// ESC [ n `final`, with n left out where it is 1, the default of every movement used here.
std::string control(int n, char final) {
    std::string out = "\x1b[";
    if (n != 1) out += std::to_string(n);
    out += final;
    return out;
}

// A way to reach the right row, and the column it leaves the cursor in (-1: not known).
struct Vertical {
    std::string bytes;
    int column;
};

}  // namespace

std::string cursor_move(Cursor from, Cursor to) {
    // A full position leaves out the parameters that are 1.
    std::string best = "\x1b[";
    if (to.row > 0 || to.column > 0) best += std::to_string(to.row + 1);
    if (to.column > 0) best += ';' + std::to_string(to.column + 1);
    best += 'H';
    if (from.row < 0) return best;

    std::vector<Vertical> verticals;
    const int rows = to.row - from.row;
    if (rows == 0) {
        verticals.push_back({"", from.column});
    } else {
        verticals.push_back({control(std::abs(rows), rows > 0 ? 'B' : 'A'), from.column});
        verticals.push_back({control(to.row + 1, 'd'), from.column});
    }
    if (rows > 0 && rows <= 3) {
        verticals.push_back({"\r" + std::string(static_cast<size_t>(rows), '\n'), 0});
    }
    const auto consider = [&](std::string way) {
        if (way.size() < best.size()) best = std::move(way);
    };
    for (const Vertical& v : verticals) {
        if (v.column == to.column) consider(v.bytes);
        if (v.column >= 0 && v.column != to.column) {
            const int columns = to.column - v.column;
            consider(v.bytes + control(std::abs(columns), columns > 0 ? 'C' : 'D'));
        }
        consider(v.bytes + control(to.column + 1, 'G'));
        if (to.column == 0) consider(v.bytes + '\r');
    }
    return best;
}

}  // namespace host
