#pragma once
// The recording as a video to share: H.264 in MP4, through FFmpeg's libavcodec (libx264) and
// libavformat. The picture is shown at 4:3, each pixel a whole block (320 x 200 as 1600 x 1200,
// 640 x 480 as 1280 x 960), in yuv420p, every player's format; each refresh that shows
// something new is a frame of its own at its emulated time (a variable frame rate). The
// libraries are loaded only for it: the recorder lives in a plugin, record-mp4.so beside the
// window's (see recorder_plugins.hpp).
#include <memory>

#include "host/files/output_file.hpp"
#include "host/record/recorder.hpp"

namespace host {

// How many screen pixels across and down each picture pixel of a `width` x `height` picture
// takes in the video: the smallest whole blocks that show it at 4:3 at least 960 lines high, in
// even sizes as 4:2:0 needs.
struct VideoBlocks {
    int across = 1, down = 1;
};
VideoBlocks video_blocks(int width, int height);

// Writes into `file` (made for OutputFile::Writing::seeking) as the run goes; throws as
// OutputFile does.
std::unique_ptr<Recorder> make_mp4_recorder(std::unique_ptr<OutputFile> file);

}  // namespace host
