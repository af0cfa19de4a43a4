#pragma once
// The exact picture through the kitty graphics protocol: fitted at 4:3 into the terminal's
// pixels as the window fits it (each picture pixel a whole block where a whole-number
// enlargement fits, the sharp fit otherwise), sent deflated as one image that each changed
// refresh replaces.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/picture_scaler.hpp"
#include "pc/frame.hpp"

namespace host {

struct CellArea {
    int columns = 0, rows = 0;
    int cell_width = 0, cell_height = 0;  // pixels
};

class KittyPicture {
  public:
    // The bytes that show `frame` over `area`; empty when it shows what was sent last.
    std::string show(const pc::Frame& frame, const CellArea& area);
    // The bytes that delete the picture and free its data; the next show sends it whole.
    std::string erase();

  private:
    PictureScaler scaler_;
    CellArea area_;
    Placement placement_;
    std::vector<uint32_t> surface_;
    std::vector<uint8_t> sent_;  // the picture's pixels as last sent, three bytes each
    bool placed_ = false;
};

// Base64 of `bytes`, as the protocol carries its payload.
std::string base64(std::string_view bytes);

}  // namespace host
