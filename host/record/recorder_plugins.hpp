#pragma once
// The recorders that live in plugins of their own beside window-host.so, each loaded only by a
// run that records in its format, so that no other run loads its libraries: record-webp.so
// (libwebp) and record-mp4.so (FFmpeg's libavcodec and libavformat).
#include <memory>

#include "host/files/output_file.hpp"
#include "host/record/recorder.hpp"

namespace host {

// A plugin's one entry point, by its name below: it takes `file` over and returns the
// recorder, which the caller owns.
using NewRecorder = Recorder* (*)(OutputFile* file);
inline constexpr char new_webp_recorder_symbol[] = "dosvga_new_webp_recorder";
inline constexpr char new_mp4_recorder_symbol[] = "dosvga_new_mp4_recorder";

// Each loads its plugin and makes the recorder; throws std::runtime_error, in one line, when
// the plugin (or a library it needs) is missing or cannot be loaded.
std::unique_ptr<Recorder> load_webp_recorder(std::unique_ptr<OutputFile> file);
std::unique_ptr<Recorder> load_mp4_recorder(std::unique_ptr<OutputFile> file);

}  // namespace host
