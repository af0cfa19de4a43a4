#pragma once
// The recording as an animated GIF: delays in whole centiseconds of at least 2, so refreshes
// closer together than that are merged into the image shown before them.
#include <memory>

#include "host/files/output_file.hpp"
#include "host/record/recorder.hpp"

namespace host {

// Writes into `file` from the first picture on; throws as OutputFile does.
std::unique_ptr<Recorder> make_gif_recorder(std::unique_ptr<OutputFile> file);

}  // namespace host
