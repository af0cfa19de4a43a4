#pragma once
// An animated WebP written frame by frame as the recording goes, so that it costs the memory of
// a frame, not of the file: the RIFF header, VP8X and ANIM chunks first, one ANMF chunk for each
// frame, and at the end the sizes and flags that only the end knows, written into the header.
#include <cstdint>
#include <string_view>

#include "host/files/output_file.hpp"

namespace host {

struct FrameArea {
    int x = 0, y = 0, width = 0, height = 0;  // x and y even, as ANMF stores them halved
};

class WebpStream {
  public:
    // Writes into `file` (made for OutputFile::Writing::seeking), which must outlive it; throws
    // as OutputFile does.
    WebpStream(OutputFile& file, int width, int height);

    // One frame over `area` for `duration_ms`, drawn over what is shown (`blend`: its
    // transparent pixels keep what is there) or replacing it. `image` is a WebP file of just
    // the area, as libwebp's encoder writes one.
    void frame(const FrameArea& area, uint64_t duration_ms, bool blend, std::string_view image);
    // The header completed; the file is then whole.
    void finish();

  private:
    void write(std::string_view bytes);

    OutputFile& file_;
    uint64_t size_ = 0;   // written so far
    bool alpha_ = false;  // some frame has transparent pixels
};

}  // namespace host
