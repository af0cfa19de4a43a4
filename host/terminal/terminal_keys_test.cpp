#include "host/terminal/terminal_keys.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using host::TerminalKey;
using host::TerminalKeyReader;
using Keys = std::vector<TerminalKey>;
constexpr uint16_t ext = host::extended_key;

// All the keys `bytes` make, the sequence timeout passed after them.
Keys keys_of(std::string_view bytes) {
    TerminalKeyReader reader;
    Keys keys = reader.feed(bytes);
    for (const TerminalKey& key : reader.time_out()) keys.push_back(key);
    return keys;
}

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
        // Numbers past int make no key, and no modifier.
        {"\x1b[99999999999999999999~\x1b[1;99999999999999999999C", {{ext | 0x4D}}},
        // Esc and the start of a sequence or of an answer, nothing after it: typed with Alt.
        {"\x1b[", {{0x1A, false, false, true}}},
        {"\x1bP", {{0x19, true, false, true}}},
        {"\x1bP>", {{0x19, true, false, true}, {0x34, true}}},
        {"\x1b_x", {{0x0C, true, false, true}, {0x2D}}},
        // A sequence cut short by Esc, or unfinished at the timeout: dropped.
        {"\x1b[1\x1b", {{0x01}}},
        {"\x1b[1;5", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keys_of(c.bytes), c.keys) << testing::PrintToString(c.bytes);
}

TEST(TerminalKeys, AnEscWaitsForWhatFollowsIt) {
    TerminalKeyReader reader;
    EXPECT_EQ(reader.feed("a\x1b"), (Keys{{0x1E}}));
    EXPECT_TRUE(reader.unfinished());
    EXPECT_EQ(reader.feed("[24;5~"), (Keys{{0x58, false, true}}));
    EXPECT_FALSE(reader.unfinished());
    EXPECT_EQ(reader.time_out(), Keys{});
}

TEST(TerminalKeys, LateAnswersToTheStartsQueriesAreNoKeys) {
    const std::string answers =
        "a\x1b_Gi=31;OK\x1b\\b\x1b[?62;4c\x1b[?2;0;1000;1000S\x1b[6;18;9tc"
        "\x1bP>|kitty(0.26.5)\x1b\\e";
    const Keys keys{{0x1E}, {0x30}, {0x2E}, {0x12}};
    // Whole, and cut at every place, as a slow connection delivers them.
    EXPECT_EQ(keys_of(answers), keys);
    for (size_t cut = 1; cut < answers.size(); ++cut) {
        TerminalKeyReader reader;
        Keys got = reader.feed(answers.substr(0, cut));
        for (const TerminalKey& key : reader.feed(answers.substr(cut))) got.push_back(key);
        EXPECT_EQ(got, keys) << "cut at " << cut;
    }
}

TEST(TerminalKeys, AnUnfinishedStringIsDroppedAtItsBoundOrTheTimeout) {
    for (const char* opening : {"\x1b_G", "\x1bP>|"}) {
        SCOPED_TRACE(testing::PrintToString(opening));
        TerminalKeyReader reader;
        EXPECT_EQ(reader.feed(opening + std::string(TerminalKeyReader::longest_string, 'a')),
                  Keys{});
        EXPECT_EQ(reader.feed("b"), Keys{});  // over the bound: dropped, and keys again
        EXPECT_EQ(reader.feed("q\x1b[A"), (Keys{{0x10}, {ext | 0x48}}));

        EXPECT_EQ(reader.feed(opening + std::string("i=31;")), Keys{});
        EXPECT_TRUE(reader.unfinished());
        EXPECT_EQ(reader.time_out(), Keys{});
        EXPECT_EQ(reader.feed("q\x1b\x1b"), (Keys{{0x10}, {0x01}}));
        EXPECT_EQ(reader.time_out(), (Keys{{0x01}}));
    }
    // Parameters past any key's make no key, however long.
    TerminalKeyReader reader;
    EXPECT_EQ(reader.feed("\x1b[" + std::string(1000, '1') + "~w"), (Keys{{0x11}}));
}

}  // namespace
