/*
 * Pins the exact bytes chosen for single cursor movements, from unknown positions, from the edge
 * where only the row is known, and from known cells. Each case runs the search once and checks the
 * result's text.
 */
#include "host/terminal/cursor_moves.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using host::Cursor;

TEST(CursorMoves, TakeTheFewestBytes) {
    struct Case {
        Cursor from, to;
        const char* expected;
    };
    // Two-digit rows and columns shift the balance: from (12, 17) to (13, 18), down and right take
    // 6 bytes and the full position 8.
    const Case cases[] = {
        {{-1, -1}, {0, 0}, "\x1b[H"},
        {{-1, -1}, {4, 0}, "\x1b[5H"},
        {{-1, -1}, {4, 9}, "\x1b[5;10H"},
        {{2, 3}, {2, 4}, "\x1b[C"},
        {{2, 3}, {2, 7}, "\x1b[4C"},
        {{2, 9}, {2, 3}, "\x1b[6D"},
        // From the edge, where the column is not known: carriage return or an absolute column.
        {{2, -1}, {2, 0}, "\r"},
        {{2, -1}, {2, 5}, "\x1b[6G"},
        {{2, -1}, {2, 50}, "\x1b[51G"},
        {{2, -1}, {3, 0}, "\r\n"},
        {{12, -1}, {13, 4}, "\r\n\x1b[4C"},
        {{2, -1}, {4, 0}, "\r\n\n"},
        {{2, -1}, {9, 30}, "\x1b[10;31H"},
        {{2, 7}, {3, 7}, "\x1b[B"},
        {{12, 17}, {13, 18}, "\x1b[B\x1b[C"},
        {{2, 7}, {12, 7}, "\x1b[10B"},
        {{20, 5}, {3, 5}, "\x1b[4d"},
        {{0, 40}, {0, 0}, "\r"},
    };
    for (const Case& c : cases) {
        const host::CursorMove move = host::shortest_move(c.from, c.to);
        std::string bytes;
        move.append_to(bytes);
        // The search ranks candidates by size() alone, so a count that differed from the bytes
        // written could pick a longer move unnoticed.
        EXPECT_EQ(bytes.size(), move.size());
        EXPECT_EQ(bytes, c.expected) << "(" << c.from.row << "," << c.from.column << ") to ("
                                     << c.to.row << "," << c.to.column << ")";
    }
}

}  // namespace
