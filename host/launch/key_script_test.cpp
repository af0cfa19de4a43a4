#include "host/launch/key_script.hpp"

#include <gtest/gtest.h>

#include "host/launch/settings_error.hpp"

namespace host {
namespace {

TEST(KeyScript, ReadsEntriesInOrder) {
    const auto script = parse_key_script("700:01,702:81,18446744073709551615:fF");
    ASSERT_EQ(script.size(), 3U);
    EXPECT_EQ(script[0].read_number, 700U);
    EXPECT_EQ(script[0].byte, 0x01);
    EXPECT_EQ(script[1].read_number, 702U);
    EXPECT_EQ(script[1].byte, 0x81);
    EXPECT_EQ(script[2].read_number, UINT64_MAX);
    EXPECT_EQ(script[2].byte, 0xFF);
    EXPECT_EQ(parse_key_script("1:00").size(), 1U);
}

struct BadScript {
    const char* name;
    const char* script;
    const char* named;  // what the message must quote
};

void PrintTo(const BadScript& bad, std::ostream* out) {
    *out << bad.name;
}

class KeyScriptRefuses : public testing::TestWithParam<BadScript> {};

TEST_P(KeyScriptRefuses, NamingTheBadEntry) {
    try {
        parse_key_script(GetParam().script);
        FAIL() << "accepted " << GetParam().script;
    } catch (const SettingsError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(GetParam().named), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos);
        EXPECT_EQ(message.rfind("DOSVGA_KEYS: ", 0), 0U) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, KeyScriptRefuses,
    testing::Values(
        BadScript{"read_zero", "0:01", "entry 1 \"0:01\""},  // reads count from 1
        BadScript{"one_hex_digit", "700:1", "entry 1 \"700:1\""},
        BadScript{"three_hex_digits", "700:001", "\"700:001\""},
        BadScript{"not_hex", "700:0g", "\"700:0g\""}, BadScript{"no_byte", "700", "\"700\""},
        BadScript{"no_read_number", ":01", "\":01\""},
        BadScript{"minus_sign", "-5:01", "\"-5:01\""}, BadScript{"plus_sign", "+5:01", "\"+5:01\""},
        BadScript{"leading_blank", " 5:01", "\" 5:01\""},        // blanks are not skipped
        BadScript{"hex_read_number", "0x10:01", "\"0x10:01\""},  // decimal reads
        BadScript{"read_too_large", "18446744073709551616:01", "\"18446744073709551616:01\""},
        BadScript{"read_too_large_and_one_digit", "18446744073709551616:1",
                  "\"18446744073709551616:1\" is not READ"},
        BadScript{"trailing_comma", "700:01,", "entry 2 \"\""},
        BadScript{"empty_entry", "700:01,,702:81", "entry 2 \"\""},
        BadScript{"same_read_twice", "700:01,700:81", "entry 2 \"700:81\""},
        BadScript{"reads_going_back", "700:01,702:81,701:01",
                  "entry 3 \"701:01\" does not come after read 702"}),
    testing::PrintToStringParamName());

// The whole line for each kind of fault.
TEST(KeyScript, MessagesSayWhatIsWrong) {
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"700:1",
         "DOSVGA_KEYS: entry 1 \"700:1\" is not READ:BYTE (a read number from 1, two hex digits)"},
        {"700:01,0x2bc:81",
         "DOSVGA_KEYS: entry 2 \"0x2bc:81\" is not READ:BYTE (a read number "
         "from 1, two hex digits)"},
        {"700:01,699:81", "DOSVGA_KEYS: entry 2 \"699:81\" does not come after read 700"},
        {"0:01", "DOSVGA_KEYS: entry 1 \"0:01\" counts reads from 1"},
        {"18446744073709551616:01",
         "DOSVGA_KEYS: entry 1 \"18446744073709551616:01\" counts reads only up to "
         "18446744073709551615"},
    };
    for (const auto& c : cases) {
        try {
            parse_key_script(c.script);
            ADD_FAILURE() << c.script;
        } catch (const SettingsError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace host
