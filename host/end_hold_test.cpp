// Which ends are held in view: a program that ended by itself is, one that Esc reached (from a
// key or the key script) or that the host ended is not, and a key script that has run out
// lets nothing go.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "host/real_time_host.hpp"

namespace {

// A host whose first look for input while the end is held finds a key.
class KeyOnRequestHost : public host::RealTimeHost {
  public:
    using RealTimeHost::RealTimeHost;
    using RealTimeHost::send_key_byte;

    void end_from_host() {
        try {
            end_run(130);
        } catch (const pc::ProgramEnd&) {
        }
    }

    int shown = 0;
    std::optional<int> announced;

  private:
    void take_input() override {
        if (holding()) let_go();
    }
    void wait_for_input(Clock::time_point) override {}
    void show(const pc::Frame&) override { ++shown; }
    void show_end(int code) override { announced = code; }
};

struct HoldCase {
    const char* name;
    std::vector<pc::KeyScriptEntry> script;  // empty: none
    std::vector<uint8_t> typed;              // bytes from the keyboard, during the run
    bool graphics;                           // a graphics mode was shown
    bool ended_by_host;
    bool held;
};

TEST(EndHold, HoldsOnlyAnEndThatNothingFromOutsideBrought) {
    constexpr int reads = 10;
    const HoldCase cases[] = {
        {"ended by itself", {}, {}, true, false, true},
        {"Esc from the script", {{5, 0x01}, {6, 0x81}}, {}, true, false, false},
        {"script Esc never read", {{50, 0x01}}, {}, true, false, true},
        {"script of other keys, run out", {{2, 0x1E}, {3, 0x9E}}, {}, true, false, true},
        {"Esc typed", {}, {0x01}, true, false, false},
        {"another key typed", {}, {0x1E}, true, false, true},
        {"window closed", {}, {}, true, true, false},
        {"never in a graphics mode", {}, {}, false, false, false},
    };
    for (const HoldCase& c : cases) {
        host::HostSettings settings;
        settings.program_name = "test";
        if (!c.script.empty()) settings.key_script = c.script;
        KeyOnRequestHost host(settings);
        pc::Machine& machine = pc::the_pc();
        machine.reset();
        if (settings.key_script) machine.set_key_script(*settings.key_script);
        host.start(machine);
        if (c.graphics) machine.bios_set_mode(0x13);
        for (const uint8_t byte : c.typed) host.send_key_byte(byte);
        for (int i = 0; i < reads; ++i) machine.in(0x60);
        if (c.ended_by_host) host.end_from_host();

        host.hold_end(205);
        EXPECT_EQ(host.announced, c.held ? std::optional<int>(205) : std::nullopt) << c.name;
        EXPECT_EQ(host.shown, c.held ? 1 : 0) << c.name;
        host.shutdown();
    }
}

}  // namespace
