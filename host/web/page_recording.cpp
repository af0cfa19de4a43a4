#include "host/web/page_recording.hpp"

#include <emscripten.h>

#include <stdexcept>

namespace host::web {
namespace {

// clang-format off
EM_JS(int, js_wants_recording_toggled, (), {
    return Module.page.wantsRecordingToggled() ? 1 : 0;
});

EM_JS(int, js_record_start, (), {
    return Module.page.recordStart() ? 1 : 0;
});

// The frame's bytes as they are: the recorder's module is built from the same declaration.
EM_JS(int, js_record_show, (const void* frame, int size, double at_ns), {
    return Module.page.recordShow(HEAPU8.subarray(frame, frame + size), at_ns) ? 1 : 0;
});

EM_JS(void, js_record_close, (double end_ns), {
    Module.page.recordClose(end_ns);
});
// clang-format on

// What the recording is shown goes to the page's recorder as it comes, after the timing that
// every recording by a key shares (Recorder::add_frame, Recorder::finish).
class PageRecording final : public Recorder {
  public:
    PageRecording() {
        if (js_record_start() == 0) throw std::runtime_error("the page's recorder did not start");
    }
    void deliver() override {}

  private:
    bool show(const pc::Frame& frame, uint64_t at_ns) override {
        return js_record_show(&frame, sizeof frame, static_cast<double>(at_ns)) != 0;
    }
    void close(uint64_t end_ns) override { js_record_close(static_cast<double>(end_ns)); }
};

}  // namespace

bool page_wants_recording_toggled() {
    return js_wants_recording_toggled() != 0;
}

std::unique_ptr<Recorder> open_page_recording(RecordFormat /*format*/) {
    return std::make_unique<PageRecording>();
}

}  // namespace host::web
