#pragma once
// Record / Stop and Ctrl+F6 in the page: the recording a key starts, as the window's, written
// by the page's recorder module (host/web/recorder), which the page loads on the first Record
// and downloads from once the recording ends.
#include <memory>

#include "host/record/recorder.hpp"

namespace host::web {

// Whether the page asks for the recording to start or end (once its recorder is loaded).
bool page_wants_recording_toggled();

// A recording into the page's recorder (the format is always WebP); throws std::runtime_error
// if the recorder cannot start.
std::unique_ptr<Recorder> open_page_recording(RecordFormat format);

}  // namespace host::web
