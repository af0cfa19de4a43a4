#include "host/terminal/terminal_keys.hpp"

#include <gtest/gtest.h>

namespace {

using host::TerminalKey;
using Keys = std::vector<TerminalKey>;
constexpr uint16_t ext = host::extended_key;

TEST(TerminalKeys, BytesAndSequencesBecomePcKeys) {
    struct Case {
        const char* bytes;
        Keys keys;
    };
    const Case cases[] = {
        {"\x1b", {{0x01}}},
        {"\x1b\x1b", {{0x01}, {0x01}}},
        {"a", {{0x1E}}},
        {"A", {{0x1E, true}}},
        {"1!", {{0x02}, {0x02, true}}},
        {"\r", {{0x1C}}},
        {" \t\x7f", {{0x39}, {0x0F}, {0x0E}}},
        {"\x03", {{0x2E, false, true}}},  // Ctrl+C as a key when signals are off
        {"\x1b[A\x1b[D", {{ext | 0x48}, {ext | 0x4B}}},
        {"\x1bOA", {{ext | 0x48}}},
        {"\x1bOP\x1b[15~\x1b[24~", {{0x3B}, {0x3F}, {0x58}}},
        {"\x1b[3~\x1b[5~", {{ext | 0x53}, {ext | 0x49}}},
        {"\x1b[1;5C", {{ext | 0x4D, false, true}}},
        {"\x1bx", {{0x2D, false, false, true}}},
        {"\x1b[99~\xc3\xa9", {}},  // unknown sequence and non-ASCII: nothing
    };
    for (const Case& c : cases) {
        host::TerminalKeyReader reader;
        EXPECT_EQ(reader.feed(c.bytes), c.keys) << c.bytes;
    }
}

TEST(TerminalKeys, LateAnswersToTheStartsQueriesAreNoKeys) {
    host::TerminalKeyReader reader;
    EXPECT_EQ(reader.feed("a\x1b_Gi=31;OK\x1b\\b\x1b[?62;4c\x1b[?2;0;1000;1000S\x1b[6;18;9tc"
                          "\x1bP>|kitty(0.26.5)\x1b\\e"),
              (Keys{{0x1E}, {0x30}, {0x2E}, {0x12}}));
    // Split between reads, as a slow connection delivers it.
    EXPECT_EQ(reader.feed("\x1b_Gi=31;"), Keys{});
    EXPECT_EQ(reader.feed("OK\x1b\\\x1b[?6"), Keys{});
    EXPECT_EQ(reader.feed("2;4cd\x1bP>|XTerm("), (Keys{{0x20}}));
    // Alt+Shift+P typed after it is a key all the same.
    EXPECT_EQ(reader.feed("379)\x1b\\\x1bP"), (Keys{{0x19, true, false, true}}));
}

TEST(TerminalKeys, SequenceSplitBetweenReads) {
    host::TerminalKeyReader reader;
    EXPECT_EQ(reader.feed("q\x1b[1"), (Keys{{0x10}}));
    EXPECT_EQ(reader.feed("5~w"), (Keys{{0x3F}, {0x11}}));
}

}  // namespace
