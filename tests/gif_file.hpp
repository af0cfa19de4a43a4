#pragma once
// A recording as giflib reads it, for the tests of what DOSVGA_RECORD writes.
#include <gif_lib.h>

#include <string>

namespace e2e {

// The GIF at `path` decoded up to its trailer; `file` is null when giflib cannot read it whole.
struct GifFile {
    GifFileType* file = nullptr;

    explicit GifFile(const std::string& path) {
        int error = 0;
        file = DGifOpenFileName(path.c_str(), &error);
        if (file != nullptr && DGifSlurp(file) != GIF_OK) {
            DGifCloseFile(file, &error);
            file = nullptr;
        }
    }
    ~GifFile() {
        int error = 0;
        if (file != nullptr) DGifCloseFile(file, &error);
    }
    GifFile(const GifFile&) = delete;
    GifFile& operator=(const GifFile&) = delete;
};

}  // namespace e2e
