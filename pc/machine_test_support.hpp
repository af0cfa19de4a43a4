#pragma once
// For tests of the machine: a host that remembers what it was told, and a fixture that
// starts each test from a freshly reset machine with that host attached.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/host_link.hpp"
#include "pc/machine.hpp"

namespace pc {

class RecordingLink : public HostLink {
  public:
    void frame_ready(const Frame& frame, uint64_t now_ns) override {
        frame_times.push_back(now_ns);
        last_frame_width = frame.width;
        last_frame_top_left = frame.at(0, 0);
    }
    void service(uint64_t) override { ++services; }
    void wait_until(uint64_t until_ns) override { waits.push_back(until_ns); }
    void idle(uint64_t) override { ++idles; }
    void console_out(uint8_t byte) override { console.push_back(static_cast<char>(byte)); }

    std::vector<uint64_t> frame_times;
    std::vector<uint64_t> waits;
    int last_frame_width = 0;
    uint8_t last_frame_top_left = 0;
    int services = 0;
    int idles = 0;
    std::string console;
};

class MachineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        the_pc().reset();
        the_pc().attach(&link);
    }
    void TearDown() override { the_pc().attach(nullptr); }
    // The display as it is now.
    const Frame& frame() {
        the_pc().scan_out(*shown);
        return *shown;
    }

    RecordingLink link;
    std::unique_ptr<Frame> shown = std::make_unique<Frame>();
};

}  // namespace pc
