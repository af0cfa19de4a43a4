#pragma once
// A PNG made row by row, quickly, for pictures sent to a terminal: a row that repeats the one
// above is filtered Up (all zeros), any other Sub, and the rows deflated as runs (RunDeflate).
// An enlarged picture is mostly runs, so it packs about as small as zlib's best, in a small
// share of the time.
#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/run_deflate.hpp"

namespace host {

class QuickPng {
  public:
    enum class Pixels { indexed = 3, rgb = 2, rgba = 6 };
    // `palette` (0xRRGGBB, `palette_size` of them) for indexed pixels only.
    QuickPng(int width, int height, Pixels pixels, const uint32_t* palette = nullptr,
             int palette_size = 0);
    // The next row: width pixels of 1, 3 or 4 bytes.
    void row(const uint8_t* pixels);
    // The next row, the same as the one before.
    void same_row();
    // The PNG file's bytes, once every row has been given.
    std::string finish();

  private:
    size_t pixel_size_;
    std::string header_;  // signature, IHDR and PLTE
    std::vector<uint8_t> filtered_;
    RunDeflate deflate_;
};

}  // namespace host
