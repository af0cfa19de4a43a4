// What the WebP plugin offers the program that loads it: one function that makes the recorder.
#include <memory>

#include "host/record/recorder_plugins.hpp"
#include "host/record/webp_recorder.hpp"

extern "C" host::Recorder* dosvga_new_webp_recorder(host::OutputFile* file) {
    return host::make_webp_recorder(std::unique_ptr<host::OutputFile>(file)).release();
}
