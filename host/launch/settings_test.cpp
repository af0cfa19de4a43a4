#include "host/launch/settings.hpp"

#include <gtest/gtest.h>

#include "host/launch/settings_error.hpp"
#include "host/messages.hpp"

namespace host {
namespace {

// An X display answers wherever DISPLAY is set, unless `problem` says none does.
Surroundings with(std::map<std::string, std::string> variables, bool terminal = false,
                  const std::string& problem = "") {
    DisplayReach display{"x11", problem};
    if (!problem.empty() ||
        (variables["DISPLAY"].empty() && variables["WAYLAND_DISPLAY"].empty())) {
        display.driver.clear();
    }
    return Surroundings{"firead", std::move(variables), terminal, display, std::nullopt};
}

// The one line a setting of `variable` to `value` is refused with; empty where it is taken.
std::string refusal(const std::string& variable, const std::string& value) {
    try {
        parse_settings(with({{variable, value}}));
        return "";
    } catch (const SettingsError& error) {
        return error.what();
    }
}

TEST(Settings, ChoosesTheHost) {
    struct Case {
        std::map<std::string, std::string> variables;
        bool terminal;
        HostKind kind;
    };
    const Case cases[] = {
        {{}, false, HostKind::headless},
        {{}, true, HostKind::terminal},
        {{{"DISPLAY", ":0"}}, false, HostKind::window},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, true, HostKind::window},
        {{{"DISPLAY", ""}}, true, HostKind::terminal},  // an empty variable counts as unset
        {{{"DISPLAY", ":0"}, {"DOSVGA_HOST", "headless"}}, true, HostKind::headless},
        {{{"DOSVGA_HOST", "terminal"}}, false, HostKind::terminal},
        {{{"DOSVGA_HOST", "window"}}, false, HostKind::window},
        {{{"DOSVGA_HOST", ""}}, false, HostKind::headless},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_settings(with(c.variables, c.terminal)).kind, c.kind);
    }
}

TEST(Settings, ADisplayThatDoesNotAnswerCountsAsNoneUnlessAWindowIsAskedFor) {
    const std::string problem = "no display answers at DISPLAY=\":99\"";
    EXPECT_EQ(parse_settings(with({{"DISPLAY", ":99"}}, true, problem)).kind, HostKind::terminal);
    EXPECT_EQ(parse_settings(with({{"DISPLAY", ":99"}}, false, problem)).kind, HostKind::headless);
    const HostSettings asked =
        parse_settings(with({{"DISPLAY", ":99"}, {"DOSVGA_HOST", "window"}}, false, problem));
    EXPECT_EQ(asked.kind, HostKind::window);
    EXPECT_EQ(asked.display.driver, "");
    EXPECT_EQ(asked.display.problem, problem);
}

TEST(Settings, TerminalPicturesAreAskedForOrChosen) {
    const std::pair<const char*, TerminalPictures> cases[] = {
        {"", TerminalPictures::asked},
        {"kitty", TerminalPictures::kitty},
        {"sixel", TerminalPictures::sixel},
        {"cells", TerminalPictures::cells},
    };
    for (const auto& [value, pictures] : cases) {
        EXPECT_EQ(parse_settings(with({{"DOSVGA_TERMINAL", value}})).terminal_pictures, pictures)
            << value;
    }
}

TEST(Settings, TheRecordingKeysFormatIsWebpUnlessChosen) {
    const std::pair<const char*, RecordFormat> cases[] = {{"", RecordFormat::webp},
                                                          {"webp", RecordFormat::webp},
                                                          {"mp4", RecordFormat::mp4},
                                                          {"gif", RecordFormat::gif}};
    for (const auto& [value, format] : cases) {
        EXPECT_EQ(parse_settings(with({{"DOSVGA_CAPTURE", value}})).key_record_format, format)
            << value;
    }
}

TEST(Settings, RefusesAnUnknownNameSayingWhichAreKnown) {
    const struct {
        const char* variable;
        const char* value;
        const char* message;
    } cases[] = {
        {"DOSVGA_HOST", "Window",
         "DOSVGA_HOST: unknown host \"Window\" (window, terminal or headless)"},
        {"DOSVGA_TERMINAL", "Kitty",
         "DOSVGA_TERMINAL: unknown way \"Kitty\" (kitty, sixel or cells)"},
        {"DOSVGA_CAPTURE", "WebP", "DOSVGA_CAPTURE: unknown format \"WebP\" (webp, mp4 or gif)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refusal(c.variable, c.value), c.message);
    }
}

TEST(Settings, TakesPathsKeysAndSpeed) {
    const HostSettings settings = parse_settings(with({{"DOSVGA_SHOT", "a.png"},
                                                       {"DOSVGA_RECORD", "b.gif"},
                                                       {"DOSVGA_KEYS", "3:01"},
                                                       {"DOSVGA_SPEED", "4770"}}));
    EXPECT_EQ(settings.program_name, "firead");
    EXPECT_EQ(settings.shot_path, "a.png");
    EXPECT_EQ(settings.record_path, "b.gif");
    ASSERT_TRUE(settings.key_script);
    EXPECT_EQ(settings.key_script->at(0).read_number, 3U);
    EXPECT_EQ(settings.speed, 4770U);

    const HostSettings plain = parse_settings(with({{"DOSVGA_KEYS", ""}}));
    EXPECT_FALSE(plain.key_script);
    EXPECT_TRUE(plain.shot_path.empty());
    EXPECT_FALSE(plain.speed);  // the host's default
    EXPECT_EQ(parse_settings(with({{"DOSVGA_SPEED", "max"}})).speed, 0U);
}

TEST(Settings, TheRecordingsFormatFollowsItsName) {
    const struct {
        const char* path;
        RecordFormat format;
    } taken[] = {{"a.gif", RecordFormat::gif},       {"dir.webp/a.GIF", RecordFormat::gif},
                 {"a.webp", RecordFormat::webp},     {"/tmp/x.gif.WebP", RecordFormat::webp},
                 {"a.mp4", RecordFormat::mp4},       {"b.MP4", RecordFormat::mp4},
                 {"/dev/stdout", RecordFormat::gif}, {"a.webp/fifo", RecordFormat::gif}};
    for (const auto& t : taken) {
        EXPECT_EQ(parse_settings(with({{"DOSVGA_RECORD", t.path}})).record_format, t.format)
            << t.path;
    }
    for (const char* path : {"a.png", "a.gif.tmp", "a.", "a.webm", "x.gif/a.apng"}) {
        EXPECT_EQ(refusal("DOSVGA_RECORD", path),
                  "DOSVGA_RECORD: \"" + std::string(path) + "\" is not a .gif, .webp or .mp4 name");
    }
}

TEST(Settings, RefusesABadSpeedOrKeyScript) {
    struct Refused {
        const char* speed;
        bool out_of_range;  // a whole number, but not from 1 to 10^9
    };
    const Refused refused[] = {{"fast", false},
                               {"-1", false},
                               {"+5", false},
                               {"MAX", false},
                               {" 5", false},
                               {"12ms", false},
                               {"0ms", false},
                               {"max ", false},
                               {"0", true},
                               {"1000000001", true},
                               {"99999999999999999999", true}};
    for (const Refused& r : refused) {
        EXPECT_EQ(refusal("DOSVGA_SPEED", r.speed),
                  "DOSVGA_SPEED: \"" + std::string(r.speed) +
                      (r.out_of_range ? "\" is outside 1 to 1000000000 operations per millisecond"
                                      : "\" is not max or a whole number of operations per "
                                        "millisecond"));
    }
    for (const char* speed : {"1", "1000000000"}) {
        EXPECT_NO_THROW(parse_settings(with({{"DOSVGA_SPEED", speed}}))) << speed;
    }
    EXPECT_THROW(parse_settings(with({{"DOSVGA_KEYS", "1:1"}})), SettingsError);
}

// A refused value is shown, never obeyed: control characters escaped, a long one cut.
TEST(Settings, RefusedValuesAreEscapedAndCut) {
    const struct {
        const char* variable;
        std::string value;
        std::string message;
    } cases[] = {
        {"DOSVGA_KEYS", "1:01\r",
         "DOSVGA_KEYS: entry 1 \"1:01\\r\" is not READ:BYTE (a read number from 1, two hex "
         "digits)"},
        {"DOSVGA_HOST", "\x1b[2J\t\n\x7f",
         "DOSVGA_HOST: unknown host \"\\x1b[2J\\t\\n\\x7f\" (window, terminal or headless)"},
        {"DOSVGA_SPEED", std::string(100000, '9'),
         "DOSVGA_SPEED: \"" + std::string(40, '9') +
             "\"... (100000 bytes) is outside 1 to 1000000000 operations per millisecond"},
        {"DOSVGA_KEYS", "1:01,2:" + std::string(100000, 'x'),
         "DOSVGA_KEYS: entry 2 \"2:" + std::string(38, 'x') +
             "\"... (100002 bytes) is not READ:BYTE (a read number from 1, two hex digits)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refusal(c.variable, c.value), c.message);
    }
}

// Whatever acts on a terminal or on the order of the text is escaped, as is every byte that is
// no UTF-8 character; other characters are shown as they are, and a cut never splits one.
TEST(Settings, RefusedValuesShowEveryCharacterAsWhatItIs) {
    const std::string fire = "\xf0\x9f\x94\xa5";  // U+1F525, four bytes
    const std::string h36(36, 'h'), h37(37, 'h'), h39(39, 'h');
    const struct {
        std::string value;
        std::string shown;
    } cases[] = {
        {"\x9b[J\x85", R"("\x9b[J\x85")"},                   // C1 controls as raw bytes
        {"\xc2\x9b[J\xc2\x85", R"("\u009b[J\u0085")"},       // and as characters
        {"g\xe2\x80\xaek\xe2\x81\xa6m\xe2\x80\x8f\xd8\x9c",  // bidirectional controls
         R"("g\u202ek\u2066m\u200f\u061c")"},
        {"\xe2\x80\xad\xe2\x80\xaa\xe2\x81\xa9\xe2\x80\x8e", R"("\u202d\u202a\u2069\u200e")"},
        {"\xc3\xa9\xe2\x80\xaf" + fire, "\"\xc3\xa9\xe2\x80\xaf" + fire + "\""},
        {"\xc0\xaf\xed\xa0\x80\xfc\x80\x80\x80",  // overlong, surrogate, past U+10FFFF
         R"("\xc0\xaf\xed\xa0\x80\xfc\x80\x80\x80")"},
        {"x\xe2\x80", R"("x\xe2\x80")"},         // a character cut short
        {"\x80\xbfy", R"("\x80\xbfy")"},         // continuation bytes alone
        {h36 + fire, "\"" + h36 + fire + "\""},  // 40 bytes: whole
        {h37 + fire + "h", "\"" + h37 + "\"... (42 bytes)"},
        {h39 + "\xe2\x80\xae", "\"" + h39 + "\"... (42 bytes)"},
        {h39 + "\xe2\x80", "\"" + h39 + "\\xe2\"... (41 bytes)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refusal("DOSVGA_HOST", c.value),
                  "DOSVGA_HOST: unknown host " + c.shown + " (window, terminal or headless)");
    }
}

}  // namespace
}  // namespace host
