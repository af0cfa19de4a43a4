// What the MP4 plugin offers the program that loads it: one function that makes the recorder.
#include <memory>

#include "host/record/mp4_recorder.hpp"
#include "host/record/recorder_plugins.hpp"

extern "C" host::Recorder* dosvga_new_mp4_recorder(host::OutputFile* file) {
    return host::make_mp4_recorder(std::unique_ptr<host::OutputFile>(file)).release();
}
