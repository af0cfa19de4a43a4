#include "host/replay/replay.hpp"

#include <gtest/gtest.h>

namespace host {
namespace {

// Every event and a byte replaced before the read that would have met it: the text written is
// taken back as it was kept, keys and events in the order they happened.
TEST(Replay, TheTextWrittenIsTakenBackAsKept) {
    const Replay kept{0,
                      {{40, 0x1D, 100}, {40, 0x01, 150}, {90, 0x81, 700}},
                      {{120, ReplayAction::speed, 400},
                       {300, ReplayAction::pause},
                       {300, ReplayAction::step, 1500},
                       {640, ReplayAction::stepped},
                       {650, ReplayAction::resume, 20},
                       {680, ReplayAction::clock, 5'000'000'123},
                       {680, ReplayAction::speed, 0},
                       {900, ReplayAction::end, 130}}};
    const std::string text = replay_text(kept, "firead");
    EXPECT_EQ(text.substr(text.find('\n') + 1),
              "speed max\n"
              "key 40:1D\n"
              "at 120 speed 400\n"
              "key 40:01\n"
              "at 300 pause\n"
              "at 300 step after 1500\n"
              "at 640 stepped\n"
              "at 650 resume after 20\n"
              "at 680 clock 5000000123\n"
              "at 680 speed max\n"
              "key 90:81\n"
              "at 900 end 130\n");
    const Replay taken = parse_replay(text, "run.txt");
    EXPECT_EQ(taken.speed, 0u);
    EXPECT_EQ(taken.events, kept.events);
    ASSERT_EQ(taken.keys.size(), 3u);
    EXPECT_EQ(taken.keys[1].read_number, 40u);
    EXPECT_EQ(taken.keys[1].byte, 0x01);
    const std::vector<pc::KeyScriptEntry> script = replay_key_script(taken);
    EXPECT_EQ(script.back().read_number, 90u);
    EXPECT_EQ(script.back().byte, 0x81);
}

// Blank lines, comments, spaces and CR LF line ends, as an editor may leave them.
TEST(Replay, AHandEditedFileIsTakenAsAPersonWritesIt) {
    const Replay taken =
        parse_replay("# mine\r\n\r\n  speed   200\r\nkey 7:01\r\n\t# later\nat 9 pause", "r");
    EXPECT_EQ(taken.speed, 200u);
    ASSERT_EQ(taken.keys.size(), 1u);
    ASSERT_EQ(taken.events.size(), 1u);
    EXPECT_EQ(taken.events[0].action, ReplayAction::pause);
}

}  // namespace
}  // namespace host
