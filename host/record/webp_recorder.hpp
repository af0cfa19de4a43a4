#pragma once
// The recording as an animated, lossless WebP: every refresh that shows something new, each
// with its emulated time to the millisecond. libwebp is loaded only for it: the recorder lives
// in a plugin, record-webp.so beside the window's (see recorder_plugins.hpp).
#include <memory>

#include "host/files/output_file.hpp"
#include "host/record/recorder.hpp"

namespace host {

// Writes into `file` (made for OutputFile::Writing::seeking) as the run goes; throws as
// OutputFile does.
std::unique_ptr<Recorder> make_webp_recorder(std::unique_ptr<OutputFile> file);

}  // namespace host
