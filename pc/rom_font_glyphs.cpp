#include "pc/rom_font_glyphs.hpp"

#include <cstddef>
#include <stdexcept>

namespace pc {
namespace {

using Glyph = std::array<uint8_t, 8>;

// A glyph drawn as eight rows of eight cells, top row first: 'X' lit, '.' dark. The parameter
// type rejects a picture of the wrong size; any other cell character stops the build.
consteval Glyph draw(const char (&picture)[65]) {
    Glyph rows{};
    for (std::size_t row = 0; row < 8; ++row) {
        unsigned bits = 0;
        for (std::size_t column = 0; column < 8; ++column) {
            const char cell = picture[row * 8 + column];
            if (cell != 'X' && cell != '.') {
                throw std::invalid_argument("a glyph cell is 'X' or '.'");
            }
            bits = bits << 1 | (cell == 'X' ? 1u : 0u);
        }
        rows[row] = static_cast<uint8_t>(bits);
    }
    return rows;
}

// Printable letters and digits keep column 7 and, without a descender, row 7 dark, so that
// neighbouring characters stay apart.
constexpr auto drawn = std::to_array<Glyph>({
    // 00h blank
    draw("........"
         "........"
         "........"
         "........"
         "........"
         "........"
         "........"
         "........"),
    // 01h face
    draw(".XXXXXX."
         "X......X"
         "X.X..X.X"
         "X......X"
         "X.XXXX.X"
         "X..XX..X"
         ".XXXXXX."
         "........"),
    // 02h solid face
    draw(".XXXXXX."
         "XXXXXXXX"
         "XX.XX.XX"
         "XXXXXXXX"
         "XX....XX"
         "XXX..XXX"
         ".XXXXXX."
         "........"),
    // 03h heart
    draw(".XX.XX.."
         "XXXXXXX."
         "XXXXXXX."
         "XXXXXXX."
         ".XXXXX.."
         "..XXX..."
         "...X...."
         "........"),
    // 04h diamond
    draw("...X...."
         "..XXX..."
         ".XXXXX.."
         "XXXXXXX."
         ".XXXXX.."
         "..XXX..."
         "...X...."
         "........"),
    // 05h club
    draw("..XXX..."
         ".XXXXX.."
         "..XXX..."
         "XXXXXXX."
         "XXXXXXX."
         "..XXX..."
         ".XXXXX.."
         "........"),
    // 06h spade
    draw("...X...."
         "..XXX..."
         ".XXXXX.."
         "XXXXXXX."
         "XXXXXXX."
         "...X...."
         ".XXXXX.."
         "........"),
    // 07h bullet
    draw("........"
         "........"
         "...XX..."
         "..XXXX.."
         "..XXXX.."
         "...XX..."
         "........"
         "........"),
    // 08h bullet, inverted
    draw("XXXXXXXX"
         "XXXXXXXX"
         "XXX..XXX"
         "XX....XX"
         "XX....XX"
         "XXX..XXX"
         "XXXXXXXX"
         "XXXXXXXX"),
    // 09h ring
    draw("........"
         "..XXXX.."
         ".XX..XX."
         ".X....X."
         ".X....X."
         ".XX..XX."
         "..XXXX.."
         "........"),
    // 0Ah ring, inverted
    draw("XXXXXXXX"
         "XX....XX"
         "X..XX..X"
         "X.XXXX.X"
         "X.XXXX.X"
         "X..XX..X"
         "XX....XX"
         "XXXXXXXX"),
    // 0Bh male sign
    draw("....XXXX"
         "......XX"
         ".....X.X"
         ".XXXX..X"
         "XX..XX.."
         "XX..XX.."
         ".XXXX..."
         "........"),
    // 0Ch female sign
    draw(".XXXX..."
         "XX..XX.."
         "XX..XX.."
         ".XXXX..."
         "..XX...."
         "XXXXXX.."
         "..XX...."
         "........"),
    // 0Dh note
    draw("..XXXXX."
         "..XX..X."
         "..XX...."
         "..XX...."
         "..XX...."
         "XXXX...."
         "XXX....."
         "........"),
    // 0Eh two notes
    draw(".XXXXXX."
         ".XX..XX."
         ".XX..XX."
         ".XX..XX."
         ".XX.XXX."
         "XXX.XX.."
         "XX......"
         "........"),
    // 0Fh sun
    draw("X..X..X."
         ".X.X.X.."
         "..XXX..."
         "XXX.XXX."
         "..XXX..."
         ".X.X.X.."
         "X..X..X."
         "........"),
    // 10h pointer right
    draw("X......."
         "XXX....."
         "XXXXX..."
         "XXXXXXX."
         "XXXXX..."
         "XXX....."
         "X......."
         "........"),
    // 11h pointer left
    draw("......X."
         "....XXX."
         "..XXXXX."
         "XXXXXXX."
         "..XXXXX."
         "....XXX."
         "......X."
         "........"),
    // 12h arrow up and down
    draw("..XX...."
         ".XXXX..."
         "XXXXXX.."
         "..XX...."
         "XXXXXX.."
         ".XXXX..."
         "..XX...."
         "........"),
    // 13h double exclamation mark
    draw("XX..XX.."
         "XX..XX.."
         "XX..XX.."
         "XX..XX.."
         "XX..XX.."
         "........"
         "XX..XX.."
         "........"),
    // 14h pilcrow
    draw(".XXXXXX."
         "XX.XX.X."
         "XX.XX.X."
         ".XXXX.X."
         "...XX.X."
         "...XX.X."
         "...XX.X."
         "........"),
    // 15h section sign
    draw("..XXXX.."
         ".XX....."
         "..XXX..."
         ".XX.XX.."
         "..XXX..."
         "....XX.."
         ".XXXX..."
         "........"),
    // 16h bar
    draw("........"
         "........"
         "........"
         "........"
         "XXXXXXX."
         "XXXXXXX."
         "XXXXXXX."
         "........"),
    // 17h arrow up and down on a base
    draw("..XX...."
         ".XXXX..."
         "XXXXXX.."
         "..XX...."
         "XXXXXX.."
         ".XXXX..."
         "..XX...."
         "XXXXXX.."),
    // 18h arrow up
    draw("..XX...."
         ".XXXX..."
         "XXXXXX.."
         "..XX...."
         "..XX...."
         "..XX...."
         "..XX...."
         "........"),
    // 19h arrow down
    draw("..XX...."
         "..XX...."
         "..XX...."
         "..XX...."
         "XXXXXX.."
         ".XXXX..."
         "..XX...."
         "........"),
    // 1Ah arrow right
    draw("........"
         "...XX..."
         "....XX.."
         "XXXXXXX."
         "....XX.."
         "...XX..."
         "........"
         "........"),
    // 1Bh arrow left
    draw("........"
         "..XX...."
         ".XX....."
         "XXXXXXX."
         ".XX....."
         "..XX...."
         "........"
         "........"),
    // 1Ch right angle
    draw("........"
         "........"
         "XX......"
         "XX......"
         "XX......"
         "XXXXXXX."
         "........"
         "........"),
    // 1Dh arrow left and right
    draw("........"
         "..X..X.."
         ".XX..XX."
         "XXXXXXXX"
         ".XX..XX."
         "..X..X.."
         "........"
         "........"),
    // 1Eh pointer up
    draw("........"
         "...X...."
         "..XXX..."
         ".XXXXX.."
         "XXXXXXX."
         "XXXXXXX."
         "........"
         "........"),
    // 1Fh pointer down
    draw("........"
         "XXXXXXX."
         "XXXXXXX."
         ".XXXXX.."
         "..XXX..."
         "...X...."
         "........"
         "........"),
    // 20h space
    draw("........"
         "........"
         "........"
         "........"
         "........"
         "........"
         "........"
         "........"),
    // 21h !
    draw("..XX...."
         ".XXXX..."
         ".XXXX..."
         "..XX...."
         "..XX...."
         "........"
         "..XX...."
         "........"),
    // 22h "
    draw(".XX.XX.."
         ".XX.XX.."
         ".XX.XX.."
         "........"
         "........"
         "........"
         "........"
         "........"),
    // 23h #
    draw(".XX.XX.."
         ".XX.XX.."
         "XXXXXXX."
         ".XX.XX.."
         "XXXXXXX."
         ".XX.XX.."
         ".XX.XX.."
         "........"),
    // 24h $
    draw("..XX...."
         ".XXXXX.."
         "XX......"
         ".XXXX..."
         "....XX.."
         "XXXXX..."
         "..XX...."
         "........"),
    // 25h %
    draw("........"
         "XX...XX."
         "XX..XX.."
         "...XX..."
         "..XX...."
         ".XX..XX."
         "XX...XX."
         "........"),
    // 26h &
    draw("..XXX..."
         ".XX.XX.."
         "..XXX..."
         ".XXX.XX."
         "XX.XXX.."
         "XX..XX.."
         ".XXX.XX."
         "........"),
    // 27h '
    draw("..XX...."
         "..XX...."
         ".XX....."
         "........"
         "........"
         "........"
         "........"
         "........"),
    // 28h (
    draw("...XX..."
         "..XX...."
         ".XX....."
         ".XX....."
         ".XX....."
         "..XX...."
         "...XX..."
         "........"),
    // 29h )
    draw(".XX....."
         "..XX...."
         "...XX..."
         "...XX..."
         "...XX..."
         "..XX...."
         ".XX....."
         "........"),
    // 2Ah *
    draw("........"
         ".XX..XX."
         "..XXXX.."
         "XXXXXXXX"
         "..XXXX.."
         ".XX..XX."
         "........"
         "........"),
    // 2Bh +
    draw("........"
         "..XX...."
         "..XX...."
         "XXXXXX.."
         "..XX...."
         "..XX...."
         "........"
         "........"),
    // 2Ch ,
    draw("........"
         "........"
         "........"
         "........"
         "........"
         "..XX...."
         "..XX...."
         ".XX....."),
    // 2Dh -
    draw("........"
         "........"
         "........"
         "XXXXXX.."
         "........"
         "........"
         "........"
         "........"),
    // 2Eh .
    draw("........"
         "........"
         "........"
         "........"
         "........"
         "..XX...."
         "..XX...."
         "........"),
    // 2Fh /
    draw(".....XX."
         "....XX.."
         "...XX..."
         "..XX...."
         ".XX....."
         "XX......"
         "X......."
         "........"),
    // 30h 0
    draw(".XXXXX.."
         "XX...XX."
         "XX..XXX."
         "XX.XXXX."
         "XXXX.XX."
         "XXX..XX."
         ".XXXXX.."
         "........"),
    // 31h 1
    draw("..XX...."
         ".XXX...."
         "..XX...."
         "..XX...."
         "..XX...."
         "..XX...."
         "XXXXXX.."
         "........"),
    // 32h 2
    draw(".XXXX..."
         "XX..XX.."
         "....XX.."
         "..XXX..."
         ".XX....."
         "XX..XX.."
         "XXXXXX.."
         "........"),
    // 33h 3
    draw(".XXXX..."
         "XX..XX.."
         "....XX.."
         "..XXX..."
         "....XX.."
         "XX..XX.."
         ".XXXX..."
         "........"),
    // 34h 4
    draw("...XXX.."
         "..XXXX.."
         ".XX.XX.."
         "XX..XX.."
         "XXXXXXX."
         "....XX.."
         "...XXXX."
         "........"),
    // 35h 5
    draw("XXXXXX.."
         "XX......"
         "XXXXX..."
         "....XX.."
         "....XX.."
         "XX..XX.."
         ".XXXX..."
         "........"),
    // 36h 6
    draw("..XXX..."
         ".XX....."
         "XX......"
         "XXXXX..."
         "XX..XX.."
         "XX..XX.."
         ".XXXX..."
         "........"),
    // 37h 7
    draw("XXXXXX.."
         "XX..XX.."
         "....XX.."
         "...XX..."
         "..XX...."
         "..XX...."
         "..XX...."
         "........"),
    // 38h 8
    draw(".XXXX..."
         "XX..XX.."
         "XX..XX.."
         ".XXXX..."
         "XX..XX.."
         "XX..XX.."
         ".XXXX..."
         "........"),
    // 39h 9
    draw(".XXXX..."
         "XX..XX.."
         "XX..XX.."
         ".XXXXX.."
         "....XX.."
         "...XX..."
         ".XXX...."
         "........"),
    // 3Ah :
    draw("........"
         "..XX...."
         "..XX...."
         "........"
         "........"
         "..XX...."
         "..XX...."
         "........"),
    // 3Bh ;
    draw("........"
         "..XX...."
         "..XX...."
         "........"
         "........"
         "..XX...."
         "..XX...."
         ".XX....."),
    // 3Ch <
    draw("...XX..."
         "..XX...."
         ".XX....."
         "XX......"
         ".XX....."
         "..XX...."
         "...XX..."
         "........"),
    // 3Dh =
    draw("........"
         "........"
         "XXXXXX.."
         "........"
         "........"
         "XXXXXX.."
         "........"
         "........"),
    // 3Eh >
    draw(".XX....."
         "..XX...."
         "...XX..."
         "....XX.."
         "...XX..."
         "..XX...."
         ".XX....."
         "........"),
    // 3Fh ?
    draw(".XXXX..."
         "XX..XX.."
         "....XX.."
         "...XX..."
         "..XX...."
         "........"
         "..XX...."
         "........"),
    // 40h @
    draw(".XXXXX.."
         "XX...XX."
         "XX.XXXX."
         "XX.XXXX."
         "XX.XXX.."
         "XX......"
         ".XXXX..."
         "........"),
    // 41h A
    draw("..XX...."
         ".XXXX..."
         "XX..XX.."
         "XX..XX.."
         "XXXXXX.."
         "XX..XX.."
         "XX..XX.."
         "........"),
    // 42h B
    draw("XXXXX..."
         "XX..XX.."
         "XX..XX.."
         "XXXXX..."
         "XX..XX.."
         "XX..XX.."
         "XXXXX..."
         "........"),
    // 43h C
    draw(".XXXX..."
         "XX..XX.."
         "XX......"
         "XX......"
         "XX......"
         "XX..XX.."
         ".XXXX..."
         "........"),
    // 44h D
    draw("XXXX...."
         "XX.XX..."
         "XX..XX.."
         "XX..XX.."
         "XX..XX.."
         "XX.XX..."
         "XXXX...."
         "........"),
    // 45h E
    draw("XXXXXX.."
         "XX......"
         "XX......"
         "XXXXX..."
         "XX......"
         "XX......"
         "XXXXXX.."
         "........"),
    // 46h F
    draw("XXXXXX.."
         "XX......"
         "XX......"
         "XXXXX..."
         "XX......"
         "XX......"
         "XX......"
         "........"),
    // 47h G
    draw(".XXXX..."
         "XX..XX.."
         "XX......"
         "XX.XXX.."
         "XX..XX.."
         "XX..XX.."
         ".XXXXX.."
         "........"),
    // 48h H
    draw("XX..XX.."
         "XX..XX.."
         "XX..XX.."
         "XXXXXX.."
         "XX..XX.."
         "XX..XX.."
         "XX..XX.."
         "........"),
    // 49h I
    draw(".XXXX..."
         "..XX...."
         "..XX...."
         "..XX...."
         "..XX...."
         "..XX...."
         ".XXXX..."
         "........"),
    // 4Ah J
    draw("...XXXX."
         "....XX.."
         "....XX.."
         "....XX.."
         "XX..XX.."
         "XX..XX.."
         ".XXXX..."
         "........"),
    // 4Bh K
    draw("XX..XX.."
         "XX.XX..."
         "XXXX...."
         "XXX....."
         "XXXX...."
         "XX.XX..."
         "XX..XX.."
         "........"),
    // 4Ch L
    draw("XX......"
         "XX......"
         "XX......"
         "XX......"
         "XX......"
         "XX......"
         "XXXXXX.."
         "........"),
    // 4Dh M
    draw("XX...XX."
         "XXX.XXX."
         "XXXXXXX."
         "XX.X.XX."
         "XX...XX."
         "XX...XX."
         "XX...XX."
         "........"),
    // 4Eh N
    draw("XX...XX."
         "XXX..XX."
         "XXXX.XX."
         "XX.XXXX."
         "XX..XXX."
         "XX...XX."
         "XX...XX."
         "........"),
    // 4Fh O
    draw(".XXXX..."
         "XX..XX.."
         "XX..XX.."
         "XX..XX.."
         "XX..XX.."
         "XX..XX.."
         ".XXXX..."
         "........"),
    // 50h P
    draw("XXXXX..."
         "XX..XX.."
         "XX..XX.."
         "XXXXX..."
         "XX......"
         "XX......"
         "XX......"
         "........"),
    // 51h Q
    draw(".XXXX..."
         "XX..XX.."
         "XX..XX.."
         "XX..XX.."
         "XX.XXX.."
         ".XXXX..."
         "...XXX.."
         "........"),
    // 52h R
    draw("XXXXX..."
         "XX..XX.."
         "XX..XX.."
         "XXXXX..."
         "XXXX...."
         "XX.XX..."
         "XX..XX.."
         "........"),
    // 53h S
    draw(".XXXX..."
         "XX..XX.."
         "XX......"
         ".XXXX..."
         "....XX.."
         "XX..XX.."
         ".XXXX..."
         "........"),
    // 54h T
    draw("XXXXXX.."
         "..XX...."
         "..XX...."
         "..XX...."
         "..XX...."
         "..XX...."
         "..XX...."
         "........"),
    // 55h U
    draw("XX..XX.."
         "XX..XX.."
         "XX..XX.."
         "XX..XX.."
         "XX..XX.."
         "XX..XX.."
         ".XXXX..."
         "........"),
    // 56h V
    draw("XX..XX.."
         "XX..XX.."
         "XX..XX.."
         "XX..XX.."
         "XX..XX.."
         ".XXXX..."
         "..XX...."
         "........"),
    // 57h W
    draw("XX...XX."
         "XX...XX."
         "XX...XX."
         "XX.X.XX."
         "XXXXXXX."
         "XXX.XXX."
         "XX...XX."
         "........"),
    // 58h X
    draw("XX..XX.."
         "XX..XX.."
         ".XXXX..."
         "..XX...."
         ".XXXX..."
         "XX..XX.."
         "XX..XX.."
         "........"),
    // 59h Y
    draw("XX..XX.."
         "XX..XX.."
         "XX..XX.."
         ".XXXX..."
         "..XX...."
         "..XX...."
         "..XX...."
         "........"),
    // 5Ah Z
    draw("XXXXXX.."
         "....XX.."
         "...XX..."
         "..XX...."
         ".XX....."
         "XX......"
         "XXXXXX.."
         "........"),
    // 5Bh [
    draw(".XXXX..."
         ".XX....."
         ".XX....."
         ".XX....."
         ".XX....."
         ".XX....."
         ".XXXX..."
         "........"),
    // 5Ch backslash
    draw("XX......"
         ".XX....."
         "..XX...."
         "...XX..."
         "....XX.."
         ".....XX."
         "......X."
         "........"),
    // 5Dh ]
    draw(".XXXX..."
         "...XX..."
         "...XX..."
         "...XX..."
         "...XX..."
         "...XX..."
         ".XXXX..."
         "........"),
    // 5Eh ^
    draw("..XX...."
         ".XXXX..."
         "XX..XX.."
         "........"
         "........"
         "........"
         "........"
         "........"),
    // 5Fh _
    draw("........"
         "........"
         "........"
         "........"
         "........"
         "........"
         "........"
         "XXXXXXXX"),
    // 60h `
    draw(".XX....."
         "..XX...."
         "...XX..."
         "........"
         "........"
         "........"
         "........"
         "........"),
    // 61h a
    draw("........"
         "........"
         ".XXXX..."
         "....XX.."
         ".XXXXX.."
         "XX..XX.."
         ".XXXXX.."
         "........"),
    // 62h b
    draw("XX......"
         "XX......"
         "XXXXX..."
         "XX..XX.."
         "XX..XX.."
         "XX..XX.."
         "XXXXX..."
         "........"),
    // 63h c
    draw("........"
         "........"
         ".XXXX..."
         "XX..XX.."
         "XX......"
         "XX..XX.."
         ".XXXX..."
         "........"),
    // 64h d
    draw("....XX.."
         "....XX.."
         ".XXXXX.."
         "XX..XX.."
         "XX..XX.."
         "XX..XX.."
         ".XXXXX.."
         "........"),
    // 65h e
    draw("........"
         "........"
         ".XXXX..."
         "XX..XX.."
         "XXXXXX.."
         "XX......"
         ".XXXX..."
         "........"),
    // 66h f
    draw("..XXX..."
         ".XX.XX.."
         ".XX....."
         "XXXX...."
         ".XX....."
         ".XX....."
         ".XX....."
         "........"),
    // 67h g
    draw("........"
         "........"
         ".XXXXX.."
         "XX..XX.."
         "XX..XX.."
         ".XXXXX.."
         "....XX.."
         "XXXXX..."),
    // 68h h
    draw("XX......"
         "XX......"
         "XXXXX..."
         "XX..XX.."
         "XX..XX.."
         "XX..XX.."
         "XX..XX.."
         "........"),
    // 69h i
    draw("..XX...."
         "........"
         ".XXX...."
         "..XX...."
         "..XX...."
         "..XX...."
         ".XXXX..."
         "........"),
    // 6Ah j
    draw("....XX.."
         "........"
         "...XXX.."
         "....XX.."
         "....XX.."
         "XX..XX.."
         "XX..XX.."
         ".XXXX..."),
    // 6Bh k
    draw("XX......"
         "XX......"
         "XX..XX.."
         "XX.XX..."
         "XXXX...."
         "XX.XX..."
         "XX..XX.."
         "........"),
    // 6Ch l
    draw(".XXX...."
         "..XX...."
         "..XX...."
         "..XX...."
         "..XX...."
         "..XX...."
         ".XXXX..."
         "........"),
    // 6Dh m
    draw("........"
         "........"
         "XXXXXX.."
         "XX.X.XX."
         "XX.X.XX."
         "XX.X.XX."
         "XX...XX."
         "........"),
    // 6Eh n
    draw("........"
         "........"
         "XXXXX..."
         "XX..XX.."
         "XX..XX.."
         "XX..XX.."
         "XX..XX.."
         "........"),
    // 6Fh o
    draw("........"
         "........"
         ".XXXX..."
         "XX..XX.."
         "XX..XX.."
         "XX..XX.."
         ".XXXX..."
         "........"),
    // 70h p
    draw("........"
         "........"
         "XXXXX..."
         "XX..XX.."
         "XX..XX.."
         "XXXXX..."
         "XX......"
         "XX......"),
    // 71h q
    draw("........"
         "........"
         ".XXXXX.."
         "XX..XX.."
         "XX..XX.."
         ".XXXXX.."
         "....XX.."
         "....XX.."),
    // 72h r
    draw("........"
         "........"
         "XX.XX..."
         "XXX.XX.."
         "XX......"
         "XX......"
         "XX......"
         "........"),
    // 73h s
    draw("........"
         "........"
         ".XXXXX.."
         "XX......"
         ".XXXX..."
         "....XX.."
         "XXXXX..."
         "........"),
    // 74h t
    draw("..XX...."
         "..XX...."
         "XXXXXX.."
         "..XX...."
         "..XX...."
         "..XX.XX."
         "...XXX.."
         "........"),
    // 75h u
    draw("........"
         "........"
         "XX..XX.."
         "XX..XX.."
         "XX..XX.."
         "XX..XX.."
         ".XXXXX.."
         "........"),
    // 76h v
    draw("........"
         "........"
         "XX..XX.."
         "XX..XX.."
         "XX..XX.."
         ".XXXX..."
         "..XX...."
         "........"),
    // 77h w
    draw("........"
         "........"
         "XX...XX."
         "XX.X.XX."
         "XX.X.XX."
         "XXXXXXX."
         ".XX.XX.."
         "........"),
    // 78h x
    draw("........"
         "........"
         "XX..XX.."
         ".XXXX..."
         "..XX...."
         ".XXXX..."
         "XX..XX.."
         "........"),
    // 79h y
    draw("........"
         "........"
         "XX..XX.."
         "XX..XX.."
         "XX..XX.."
         ".XXXXX.."
         "....XX.."
         "XXXXX..."),
    // 7Ah z
    draw("........"
         "........"
         "XXXXXX.."
         "...XX..."
         "..XX...."
         ".XX....."
         "XXXXXX.."
         "........"),
    // 7Bh {
    draw("...XXX.."
         "..XX...."
         "..XX...."
         "XXX....."
         "..XX...."
         "..XX...."
         "...XXX.."
         "........"),
    // 7Ch |
    draw("..XX...."
         "..XX...."
         "..XX...."
         "..XX...."
         "..XX...."
         "..XX...."
         "..XX...."
         "........"),
    // 7Dh }
    draw("XXX....."
         "..XX...."
         "..XX...."
         "...XXX.."
         "..XX...."
         "..XX...."
         "XXX....."
         "........"),
    // 7Eh ~
    draw(".XXX.XX."
         "XX.XXX.."
         "........"
         "........"
         "........"
         "........"
         "........"
         "........"),
    // 7Fh house
    draw("...X...."
         "..XXX..."
         ".XX.XX.."
         "XX...XX."
         "XX...XX."
         "XXXXXXX."
         "........"
         "........"),
});
static_assert(drawn.size() == 128, "one glyph for every code 00h-7Fh");

}  // namespace

constinit const std::array<std::array<uint8_t, 8>, 128> rom_font_glyphs = drawn;

}  // namespace pc
