#pragma once
// The exact picture through the kitty graphics protocol: fitted at 4:3 into the terminal's
// pixels as the window fits it (each picture pixel a whole block where a whole-number
// enlargement fits, the sharp fit otherwise), as PNGs whose repeated rows cost next to nothing. A
// terminal known to enlarge exactly is sent the picture at its own size (a picture made of square
// blocks of one colour, one pixel a block), with transparent margins that take it to whole cells,
// and stretches it over those cells; any other is sent it enlarged here. The picture is sent whole
// once, as an image whose root frame stays as sent, and a second frame made from it is shown; after
// that each refresh that changes it overwrites only the changed rectangles of that frame, where
// kitty draws them at once. What changed is found in the picture, not in the enlarged image.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/picture/picture_scaler.hpp"
#include "host/terminal/kitty_shared_memory.hpp"
#include "host/terminal/quick_png.hpp"
#include "pc/frame.hpp"

namespace host {

struct CellArea {
    int columns = 0, rows = 0;
    int cell_width = 0, cell_height = 0;  // pixels
};

// The screen cleared to black before a picture is placed: its margins are black, as in every
// host, whatever the terminal's own background.
inline constexpr std::string_view black_screen = "\x1b[0;48;2;0;0;0m\x1b[2J\x1b[0m";

// Whether the terminal that names itself `name` (its answer to XTVERSION) shows a picture
// stretched over cells a whole number of times larger by repeating its pixels, as measured:
// kitty before 0.32.2 (later ones interpolate, and blur the picture).
bool enlarges_exactly(std::string_view name);

class KittyPicture {
  public:
    // Whether the terminal is left to enlarge the picture where that is exact; not at first.
    void let_terminal_enlarge(bool enlarge) { terminal_enlarges_ = enlarge; }
    // Inside tmux, which passes the commands through to the terminal it runs in: the pane's
    // corner there, in its cells from 0. Each command is then passed through, and the picture
    // placed from that corner (given before the picture is sent whole).
    void pass_through_tmux(int row, int column) {
        through_tmux_ = true;
        pane_row_ = row;
        pane_column_ = column;
    }
    // Where the terminal is on this machine and takes pictures from shared memory (it said so),
    // large rectangles go that way once it has fallen behind the data (unpacking a PNG costs it
    // far more than the bytes cost here).
    void use_shared_memory();
    // The terminal has not yet taken the data of the last refresh when the next is due.
    void fell_behind();
    // Whether the terminal has taken what was sent to it in shared memory; a refresh before
    // that would only pile up more. One it has not taken in 5 s means it takes none: shared
    // memory is given up, and the next show sends the picture whole.
    bool taken();
    // The bytes that show `frame` over `area`; empty when it shows what is shown already.
    std::string show(const pc::Frame& frame, const CellArea& area);
    // The bytes that delete the picture and free its data; the next show sends it whole.
    std::string erase();
    // The last row of cells the picture covers, from 0; -1 before it is placed.
    int last_row() const;

  private:
    struct Rectangle {
        int x = 0, y = 0, width = 0, height = 0;
    };
    // The image sent, and where it goes.
    struct Layout {
        int width = 0, height = 0;
        Placement picture;  // where in the image the picture is drawn
        // The cell the image's corner lies in, from 0, and the pixel it starts at in there; the
        // cells the terminal stretches it over (0: it shows the image at its own size).
        int column = 0, row = 0, x_offset = 0, y_offset = 0;
        int columns = 0, rows = 0;
    };
    // The picture the image is made of (a pixel a block where the terminal enlarges it): its
    // DAC indices and their colours.
    struct Source {
        int width = 0, height = 0;
        std::vector<uint8_t> pixels;
        std::array<uint32_t, 256> colours{};
    };
    // Fits the picture into `area` anew (and, after a change of mode, a picture of another size);
    // where the terminal enlarges it, each of its blocks one pixel of the image (or part of a
    // block, where the cells do not come out whole).
    void place(const pc::Frame& frame, const CellArea& area);
    // The picture now, into source_ (and, where it is fitted sharply, drawn into image_).
    void take(const pc::Frame& frame);
    // Where source_ differs from `shown`, in the image, as rectangles of lines near one another,
    // top down; none where it does not.
    std::vector<Rectangle> changed(const Source& shown) const;
    // The image's pixels that picture pixels x0 to x1 (not included) of source_ touch, across
    // (`across`) or down.
    std::pair<int, int> image_span(int from, int to, bool across) const;
    // Whether the picture must be fitted anew (and sent whole) before `frame` is shown in `area`.
    bool needs_placing(const pc::Frame& frame, const CellArea& area) const;
    // The bytes that send the image whole and show it; those that send what changed since the
    // last show, none where nothing did.
    std::string whole_sent();
    std::string changes_sent();
    // The command that makes the frame edited from then on, a copy of the first.
    std::string second_frame() const;
    // A rectangle of the image as sent: the keys that say its format and size, and its data in
    // base64.
    struct Payload {
        std::string keys, data;
    };
    // The rectangle as a PNG, indexed where the picture is enlarged exactly, else RGB, and RGBA
    // with the margins transparent where it reaches beyond the picture; a small rectangle as
    // deflated RGB where that is smaller; a large one in shared memory where the terminal
    // takes that.
    Payload encoded(const Rectangle& part);
    bool reaches_margins(const Rectangle& part) const;
    std::string margins_png(const Rectangle& part) const;
    std::string indexed_png(const Rectangle& part) const;
    std::string fitted_png(const Rectangle& part) const;
    std::string deflated_rgb(const Rectangle& part) const;
    // Its rows, to `rows` (a QuickPng, or memory): from source_ where the enlargement is
    // exact, as `kind` of pixels, else from image_, as RGB.
    template <class Rows>
    void exact_rows(const Rectangle& part, QuickPng::Pixels kind, Rows& rows) const;
    template <class Rows>
    void fitted_rows(const Rectangle& part, Rows& rows) const;
    // The rectangle as RGB in an object of shared memory: its name; empty where none was made.
    std::string shared_rgb(const Rectangle& part);
    // One command as sent: passed through tmux where the picture is shown through it, then
    // (`placing`) from the cell the image's corner lies in.
    std::string command(const std::string& keys, std::string_view payload,
                        bool placing = false) const;

    bool terminal_enlarges_ = false;
    bool through_tmux_ = false;
    int pane_row_ = 0, pane_column_ = 0;
    PictureScaler scaler_;
    CellArea area_;
    int picture_width_ = 0, picture_height_ = 0;  // of the frame the placement is for
    Placement placement_;                         // in the terminal's pixels
    Layout layout_;
    int block_ = 1;        // of the picture the layout was made for, where that counts
    int image_block_ = 1;  // picture pixels a side for one pixel of the image
    Source source_;
    std::vector<uint32_t> image_;  // the sharp fit, as drawn
    // What the second frame, the one on show, shows (nothing: not yet placed).
    Source on_show_;
    bool placed_ = false;
    std::unique_ptr<KittySharedMemory> shared_;  // none: pictures go as data
    int times_behind_ = 0;
    bool handing_over_ = false;  // large rectangles go in shared memory
    std::optional<std::chrono::steady_clock::time_point> waiting_since_;  // for it to take them
    bool lost_ = false;  // what the terminal shows is not known: the picture is sent anew
};

}  // namespace host
