#pragma once
// A host for tests: remembers what the machine told it.
#include <cstdint>
#include <string>
#include <vector>

#include "pc/host_link.hpp"

namespace pc {

class RecordingLink : public HostLink {
  public:
    void frame_ready(const Frame& frame, uint64_t now_ns) override {
        frame_times.push_back(now_ns);
        last_frame_width = frame.width;
    }
    void service(uint64_t) override { ++services; }
    void wait_until(uint64_t until_ns) override { waits.push_back(until_ns); }
    void idle(uint64_t) override { ++idles; }
    void console_out(uint8_t byte) override { console.push_back(static_cast<char>(byte)); }

    std::vector<uint64_t> frame_times;
    std::vector<uint64_t> waits;
    int last_frame_width = 0;
    int services = 0;
    int idles = 0;
    std::string console;
};

}  // namespace pc
