#pragma once
// The WebP recorder lives in a plugin of its own, record-webp.so beside window-host.so, loaded
// only by a run that records a WebP, so that no other run loads libwebp.
#include <memory>

#include "host/files/output_file.hpp"
#include "host/record/recorder.hpp"

namespace host {

// The plugin's one entry point, by the name below: it takes `file` over and returns the
// recorder, which the caller owns.
using NewWebpRecorder = Recorder* (*)(OutputFile* file);
inline constexpr char new_webp_recorder_symbol[] = "dosvga_new_webp_recorder";

// Loads the plugin and makes the recorder; throws std::runtime_error, in one line, when the
// plugin is missing or cannot be loaded.
std::unique_ptr<Recorder> load_webp_recorder(std::unique_ptr<OutputFile> file);

}  // namespace host
