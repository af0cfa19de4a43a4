// The page's recorder, a module of its own (record-webp.js and .wasm) that the page loads on
// the first Record: the WebP recorder the programs load as a plugin, built for the page with
// libwebp's encoder. The program's module hands it each picture and the end as its own
// recording takes them (host/web/page_recording.cpp); the file is written in the module's
// memory, for the page to download.
#include <emscripten.h>

#include <cstdint>
#include <exception>
#include <memory>

#include "host/files/output_file.hpp"
#include "host/record/recorder.hpp"
#include "host/record/webp_recorder.hpp"
#include "pc/frame.hpp"

namespace host {

struct RecorderSteps {
    static bool show(Recorder& recorder, const pc::Frame& frame, uint64_t at_ns) {
        return recorder.show(frame, at_ns);
    }
    static void close(Recorder& recorder, uint64_t end_ns) { recorder.close(end_ns); }
};

}  // namespace host

namespace {

// Where the recording is written, in the module's memory; the page reads it from there.
constexpr const char* recording_path = "/recording.webp";

std::unique_ptr<host::Recorder> recording;
pc::Frame shown{pc::already_zero};

// clang-format off
EM_JS(void, js_failed, (const char* message), {
    Module.failed(UTF8ToString(message));
});
// clang-format on

void fail(const std::exception& error) {
    recording.reset();
    js_failed(error.what());
}

}  // namespace

extern "C" {

// Where the page copies each picture before dosvga_record_show.
EMSCRIPTEN_KEEPALIVE pc::Frame* dosvga_record_frame() {
    return &shown;
}

EMSCRIPTEN_KEEPALIVE int dosvga_record_start() {
    try {
        recording = host::make_webp_recorder(std::make_unique<host::OutputFile>(
            recording_path, "the recording", host::OutputFile::Writing::seeking));
        return 1;
    } catch (const std::exception& error) {
        fail(error);
        return 0;
    }
}

// The picture at dosvga_record_frame(), shown from `at_ns`; whether it changes the recording.
EMSCRIPTEN_KEEPALIVE int dosvga_record_show(double at_ns) {
    if (!recording) return 0;
    try {
        return host::RecorderSteps::show(*recording, shown, static_cast<uint64_t>(at_ns)) ? 1 : 0;
    } catch (const std::exception& error) {
        fail(error);
        return 0;
    }
}

// The recording ends at `end_ns`; 1 when its file is whole at recording_path.
EMSCRIPTEN_KEEPALIVE int dosvga_record_close(double end_ns) {
    if (!recording) return 0;
    try {
        host::RecorderSteps::close(*recording, static_cast<uint64_t>(end_ns));
        recording.reset();
        return 1;
    } catch (const std::exception& error) {
        fail(error);
        return 0;
    }
}

}  // extern "C"
