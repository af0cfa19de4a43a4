#pragma once
// The picture as sixels, for terminals that draw them: fitted at 4:3 into the terminal's pixels
// as the window fits it, each picture pixel a whole block where a whole-number enlargement
// fits and the nearest picture pixel otherwise (sixels have no blends), starting at a cell's
// corner. Colour registers hold the DAC's colours themselves, as the percentages sixels take.
// A refresh sends only the rows of cells whose pixels changed, and of them the columns of cells
// that changed.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/kitty_picture.hpp"
#include "pc/frame.hpp"

namespace host {

class SixelPicture {
  public:
    // The bytes that show `frame` over `area`; empty when it shows what is shown already.
    std::string show(const pc::Frame& frame, const CellArea& area);
    // Whether the sixel area (the terminal's pixels, within its largest image) holds `frame`'s
    // picture at least once over; where it does not, the picture is drawn as cells.
    bool holds(const pc::Frame& frame, const CellArea& area) const;
    // The terminal has been cleared: the next show sends everything.
    void forget() { placed_ = false; }
    // The largest image the terminal draws (0: not told); the picture is fitted into it.
    void set_largest(int width, int height) {
        largest_width_ = width;
        largest_height_ = height;
        placed_ = false;
    }

  private:
    struct Size {
        int width = 0, height = 0;
    };
    // The pixels a picture may take.
    Size room(const CellArea& area) const;
    struct Span {
        int from = 0, to = 0;  // [from, to)
    };
    void place(const pc::Frame& frame, const CellArea& area);
    // One sixel image of those pixel rows and columns of next_, where the cursor is.
    std::string image(const pc::Frame& frame, const Span& rows, const Span& columns) const;

    bool placed_ = false;
    int largest_width_ = 0, largest_height_ = 0;
    CellArea area_;
    int picture_width_ = 0, picture_height_ = 0;
    int column_ = 0, row_ = 0;              // the cell the picture starts at
    int width_ = 0, height_ = 0;            // its size in pixels
    std::vector<int> source_x_, source_y_;  // the picture column and line of each pixel
    std::vector<uint8_t> next_, shown_;     // the pixels' DAC indices, row by row
    std::array<pc::DacEntry, 256> shown_dac_{};
};

}  // namespace host
