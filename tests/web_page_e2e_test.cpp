// The web page in headless chromium (tests/web/run_page.mjs), held against the native programs:
// each scripted run ends with the same exit status, console and screenshot as headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/harness.hpp"
#include "tests/support/webp_file.hpp"
#include "tests/support/webp_stretch.hpp"

namespace {

using testsupport::Picture;

struct PageRun {
    std::string title, status, console, problem, download;
    std::string esc_offered;  // "false" once the Esc button is off
    std::string placed;  // the canvas: "WxH yes" when a whole-number enlargement, else "WxH no"
    std::string output;  // everything the driver printed, for failure messages
};

// A string field of the driver's one-line JSON report.
std::optional<std::string> json_field(const std::string& json, const std::string& name) {
    const std::string key = "\"" + name + "\":\"";
    size_t at = json.find(key);
    if (at == std::string::npos) return std::nullopt;
    std::string value;
    for (at += key.size(); at < json.size() && json[at] != '"'; ++at) {
        if (json[at] != '\\') {
            value += json[at];
            continue;
        }
        const char escaped = json[++at];
        if (escaped == 'u') {
            value += static_cast<char>(std::stoi(json.substr(at + 1, 4), nullptr, 16));
            at += 4;
        } else {
            value += escaped == 'r'   ? '\r'
                     : escaped == 'n' ? '\n'
                     : escaped == 't' ? '\t'
                                      : escaped;
        }
    }
    return value;
}

// Everything a command prints, standard error included.
std::string output_of(const std::string& command) {
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return output;
    std::array<char, 4096> buffer{};
    size_t read = 0;
    while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), read);
    pclose(pipe);
    return output;
}

// Runs `program` in the page with the address's settings; `extra` is more driver options.
PageRun run_page(const std::string& program, const std::string& settings,
                 const std::string& extra = "") {
    PageRun run;
    run.output =
        output_of(std::string("node '") + DOSVGA_WEB_DRIVER + "' --site '" + DOSVGA_WEB_SITE +
                  "' --program " + program + " " + settings + " " + extra);
    run.title = json_field(run.output, "title").value_or("(no report)");
    run.status = json_field(run.output, "status").value_or("");
    run.console = json_field(run.output, "console").value_or("");
    run.problem = json_field(run.output, "problem").value_or("");
    run.download = json_field(run.output, "download").value_or("");
    run.placed = json_field(run.output, "placed").value_or("");
    run.esc_offered = json_field(run.output, "escOffered").value_or("");
    return run;
}

struct ScriptedRun {
    const char* program;
    const char* keys;   // empty: no key script
    const char* speed;  // empty: the page's default
};

void PrintTo(const ScriptedRun& run, std::ostream* out) {
    *out << run.program << " keys=" << run.keys << " speed=" << run.speed;
}

class WebPageRun : public testing::TestWithParam<ScriptedRun> {};

// The Picture link shares the picture at 4:3: a 320 x 200 shot each pixel a 5 x 6 block.
Picture shared(const Picture& shot) {
    return shot.width == 320 ? testsupport::enlarged(shot, 5, 6) : shot;
}

TEST_P(WebPageRun, EndsAsTheNativeProgramWithTheSameScreenshot) {
    const ScriptedRun& scripted = GetParam();
    const std::string native_shot = testsupport::temp_path("native.png");
    testsupport::Environment env = {{"DOSVGA_SHOT", native_shot}};
    std::string settings;
    if (*scripted.keys != '\0') {
        env.emplace_back("DOSVGA_KEYS", scripted.keys);
        settings += std::string(" --keys ") + scripted.keys;
    }
    if (*scripted.speed != '\0') {
        env.emplace_back("DOSVGA_SPEED", scripted.speed);
        settings += std::string(" --speed ") + scripted.speed;
    }
    const testsupport::RunResult native = testsupport::run_program(scripted.program, env);
    const std::string page_shot = testsupport::temp_path("page.png");
    const PageRun page = run_page(scripted.program, settings, "--shot '" + page_shot + "'");

    EXPECT_EQ(page.title,
              std::string(scripted.program) + " — exit " + std::to_string(native.exit_code))
        << page.output;
    EXPECT_EQ(page.status, "exit " + std::to_string(native.exit_code));
    EXPECT_EQ(page.console, native.out);
    EXPECT_EQ(page.problem, "");
    EXPECT_EQ(page.download, std::string(scripted.program) + ".png");
    EXPECT_EQ(page.esc_offered, "false") << "an Esc button with nothing left to take it";

    const Picture expected = shared(testsupport::read_png(native_shot));
    const Picture shown = testsupport::read_png(page_shot);
    EXPECT_EQ(shown.phys_x, expected.phys_x);
    EXPECT_EQ(shown.phys_y, expected.phys_y);
    EXPECT_TRUE(testsupport::pictures_equal(expected, shown, scripted.program));
}

// The README's pictures, the two programs that end by themselves without keys, and a machine
// speed, which changes when things happen and never what.
INSTANTIATE_TEST_SUITE_P(Programs, WebPageRun,
                         testing::Values(ScriptedRun{"firead", "400:01", ""},
                                         ScriptedRun{"sineplot", "", ""},
                                         ScriptedRun{"sinetrail", "30000:01", "max"},
                                         ScriptedRun{"mandala", "20000:01", ""},
                                         ScriptedRun{"mandala", "", "max"},
                                         ScriptedRun{"mandala", "20000:01", "2000"},
                                         ScriptedRun{"xyshade", "307300:01", ""}),
                         [](const testing::TestParamInfo<ScriptedRun>& row) {
                             const ScriptedRun& run = row.param;
                             return std::string(run.program) +
                                    (*run.keys != '\0' ? "" : "_without_keys") +
                                    (*run.speed != '\0' ? std::string("_speed_") + run.speed : "");
                         });

// Slowed, paused, stepped, resumed and sped up to as fast as the browser, by the page's
// buttons and keys, mandala ends as it does headless, the page saying each state on the way.
TEST(WebPageSpeed, ChangedPausedAndSteppedItEndsAsTheNativeProgram) {
    const std::string native_shot = testsupport::temp_path("native.png");
    const testsupport::RunResult native =
        testsupport::run_program("mandala", {{"DOSVGA_SHOT", native_shot}});
    std::string requests = "slower,pause,step,ctrl+F10,pause,ctrl+F11,Pause,ctrl+F12,ctrl+F9";
    const std::string speeds =
        "speed 100|paused at speed 100|paused at speed 100|paused at speed 100|speed 100|"
        "speed 50|paused at speed 50|paused at speed 100|speed 100";
    for (int i = 0; i <= 13; ++i) requests += ",faster";  // 100 to 819,200, then max
    const std::string page_shot = testsupport::temp_path("page.png");
    const PageRun page =
        run_page("mandala", "", "--requests " + requests + " --shot '" + page_shot + "'");
    EXPECT_EQ(page.title, "mandala — exit 205") << page.output;
    EXPECT_EQ(page.console, native.out);
    EXPECT_EQ(json_field(page.output, "speeds").value_or("").substr(0, speeds.size()), speeds)
        << page.output;
    EXPECT_TRUE(testsupport::pictures_equal(shared(testsupport::read_png(native_shot)),
                                            testsupport::read_png(page_shot), "page"));
}

TEST(WebPagePicture, ShownAtFourByThreeWithWholeNumberStepsWhereTheyFit) {
    struct Case {
        const char* program;
        const char* settings;
        int page_width, page_height;
        const char* placed;  // empty: not a whole-number enlargement, but 4:3
    };
    for (const Case& c :
         {Case{"sineplot", "", 1700, 1320, "1600x1200 yes"},
          Case{"sinetrail", "--keys 30000:01 --speed max", 1400, 1100, "1280x960 yes"},
          Case{"sineplot", "", 1024, 768, ""},
          Case{"sinetrail", "--keys 30000:01 --speed max", 1024, 768, ""}}) {
        SCOPED_TRACE(std::string(c.program) + " in " + std::to_string(c.page_width) + "x" +
                     std::to_string(c.page_height));
        const PageRun page = run_page(c.program, c.settings,
                                      "--width " + std::to_string(c.page_width) + " --height " +
                                          std::to_string(c.page_height));
        if (*c.placed != '\0') {
            EXPECT_EQ(page.placed, c.placed) << page.output;
            continue;
        }
        int width = 0, height = 0;
        char exact[4] = {};
        ASSERT_EQ(std::sscanf(page.placed.c_str(), "%dx%d %3s", &width, &height, exact), 3)
            << page.output;
        EXPECT_STREQ(exact, "no");
        EXPECT_NEAR(width * 3, height * 4, 4) << page.placed;    // 4:3, to a pixel
        EXPECT_GT(width, c.page_width * 8 / 10) << page.placed;  // filling the page
    }
}

// The canvas as the page drew it, read back: where the fit is whole it is the program's own
// picture, pixel for pixel and colour for colour, also when the page changed its size while
// the program ran (and the picture was placed and drawn anew).
TEST(WebPagePicture, WhereTheFitIsWholeTheCanvasIsTheProgramsPicture) {
    const std::string native_shot = testsupport::temp_path("native.png");
    testsupport::run_program("firead", {{"DOSVGA_KEYS", "400:01"}, {"DOSVGA_SHOT", native_shot}});
    const Picture expected = testsupport::read_png(native_shot);
    for (const char* sizes :
         {"--width 1700 --height 1320", "--width 1024 --height 768 --resize 1700x1320"}) {
        SCOPED_TRACE(sizes);
        const std::string canvas = testsupport::temp_path("canvas.rgba");
        const PageRun page =
            run_page("firead", "--keys 400:01", std::string(sizes) + " --canvas '" + canvas + "'");
        EXPECT_EQ(page.placed, "1600x1200 yes") << page.output;
        FILE* file = std::fopen(canvas.c_str(), "rb");
        ASSERT_NE(file, nullptr) << page.output;
        int width = 0, height = 0;
        ASSERT_EQ(std::fscanf(file, "%d %d\n", &width, &height), 2);
        std::string rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, '\0');
        const size_t read = std::fread(rgba.data(), 1, rgba.size(), file);
        std::fclose(file);
        ASSERT_EQ(width, expected.width);
        ASSERT_EQ(height, expected.height);
        ASSERT_EQ(read, rgba.size());
        int differing = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const auto& colour = expected.palette[expected.at(x, y)];
                const size_t at =
                    (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                    4;
                for (size_t c = 0; c < 3; ++c) {
                    differing += static_cast<uint8_t>(rgba[at + c]) != colour[c] ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

// Also once the page has changed its size from a blended fit to a whole one (the picture then
// has a canvas made anew).
TEST(WebPageKeys, EscPressedInTheBrowserEndsFiread) {
    for (const char* sizes : {"", "--resize 1700x1320"}) {
        SCOPED_TRACE(sizes);
        const PageRun page = run_page("firead", "", std::string(sizes) + " --press-esc");
        EXPECT_EQ(page.title, "firead — exit 0") << page.output;
    }
}

TEST(WebPageShot, APictureTakenWhileTheProgramRunsIsItsScreenInTheShotFormat) {
    const std::string native_shot = testsupport::temp_path("native.png");
    testsupport::run_program("firead", {{"DOSVGA_KEYS", "400:01"}, {"DOSVGA_SHOT", native_shot}});
    const std::string taken = testsupport::temp_path("taken.png");
    const PageRun page = run_page("firead", "", "--press-esc --shot-while-running '" + taken + "'");
    EXPECT_EQ(page.title, "firead — exit 0") << page.output;
    const Picture expected = shared(testsupport::read_png(native_shot));
    const Picture shot = testsupport::read_png(taken);
    EXPECT_EQ(shot.width, 1600);
    EXPECT_EQ(shot.width, expected.width);
    EXPECT_EQ(shot.height, expected.height);
    EXPECT_EQ(shot.phys_x, expected.phys_x);
    EXPECT_EQ(shot.phys_y, expected.phys_y);
    // The fire's palette is set once at the start.
    EXPECT_EQ(shot.palette_size, expected.palette_size);
    EXPECT_TRUE(shot.palette == expected.palette);
}

TEST(WebPageSettings, AMalformedSettingIsRefusedInOneLineAndNothingRuns) {
    struct Case {
        const char* variable;
        const char* parameter;
        const char* value;
    };
    // The last two: a right-to-left override shown escaped, a long value cut where a
    // character ends.
    for (const Case& c :
         {Case{"DOSVGA_KEYS", "keys", "400:01,300:81"}, Case{"DOSVGA_KEYS", "keys", "400:1"},
          Case{"DOSVGA_SPEED", "speed", "0"}, Case{"DOSVGA_KEYS", "keys", "1:01,\xe2\x80\xae:01"},
          Case{"DOSVGA_SPEED", "speed",
               "99999999999999999999999999999999999999\xf0\x9f\x94\xa5"}}) {
        const testsupport::RunResult native =
            testsupport::run_program("firead", {{c.variable, c.value}});
        const PageRun page =
            run_page("firead", std::string("--") + c.parameter + " '" + c.value + "'");
        // The native line, with the address's name for the setting.
        std::string line = native.err.substr(0, native.err.find('\n'));
        line.replace(line.find(c.variable), std::string(c.variable).size(),
                     std::string(c.parameter) + "=");
        EXPECT_EQ(page.problem, line) << page.output;
        EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char byte) {
            return byte >= 0x20 && byte < 0x7f;
        })) << line;
        EXPECT_EQ(page.title, "firead — exit 2");
        EXPECT_EQ(page.console, "");
    }
    // A NUL, which no variable can hold, is refused like any other control character, not taken
    // as the value's end.
    for (const auto& [setting, line] :
         {std::pair<const char*, const char*>{"speed=200%00junk",
                                              "firead: speed=: \"200\\x00junk\" is not max or "
                                              "a whole number of operations per millisecond"},
          {"keys=400:01%00junk",
           "firead: keys=: entry 1 \"400:01\\x00junk\" is not READ:BYTE "
           "(a read number from 1, two hex digits)"},
          {"keys=%00junk",
           "firead: keys=: entry 1 \"\\x00junk\" is not READ:BYTE (a read "
           "number from 1, two hex digits)"}}) {
        const PageRun page = run_page("firead", std::string("--search '") + setting + "'");
        EXPECT_EQ(page.problem, line) << page.output;
        EXPECT_EQ(page.title, "firead — exit 2") << setting;
        EXPECT_EQ(page.console, "") << setting;
    }
}

// What tests/web/check_page.mjs saw in one of its checks: one JSON line of strings.
class PageVisit {
  public:
    explicit PageVisit(const std::string& check)
        : output_(output_of(std::string("node '") + DOSVGA_WEB_CHECKER + "' --site '" +
                            DOSVGA_WEB_SITE + "' --check " + check)) {}
    std::string operator[](const std::string& name) const {
        return json_field(output_, name).value_or("(not reported: " + output_ + ")");
    }
    // "A B C D" as four numbers.
    std::array<int, 4> box(const std::string& name) const {
        std::array<int, 4> numbers{};
        std::sscanf((*this)[name].c_str(), "%d %d %d %d", &numbers[0], &numbers[1], &numbers[2],
                    &numbers[3]);
        return numbers;
    }

  private:
    std::string output_;
};

TEST(WebPageVisit, SaysItIsLoadingUntilTheFirstPictureArrivesOverASlowNetwork) {
    const PageVisit visit("loading");
    EXPECT_EQ(visit["paintsBefore"], "0");
    EXPECT_EQ(visit["statusBefore"], "loading");
    EXPECT_EQ(visit["loadingBefore"], "Loading firead…");
    EXPECT_EQ(visit["titleBefore"], "firead — loading");
    EXPECT_EQ(visit["statusAfter"], "running");
    EXPECT_EQ(visit["loadingAfter"], "false");
    EXPECT_EQ(visit["titleAfter"], "firead");
}

TEST(WebPageVisit, OpenedAsAFileSaysOnlyThatItMustBeServedAndHow) {
    const PageVisit visit("file");
    EXPECT_EQ(visit["shown"], "served");
    EXPECT_NE(visit["text"].find("must be served"), std::string::npos) << visit["text"];
    EXPECT_NE(visit["text"].find("tools/serve-web"), std::string::npos) << visit["text"];
}

TEST(WebPageVisit, ARefusedSettingIsShownFirstAndAloneWithTheWayBackToTheList) {
    const PageVisit visit("refused");
    EXPECT_EQ(visit["title"], "firead — exit 2");
    EXPECT_EQ(visit["shown"], "refusal");
    EXPECT_EQ(visit["problem"].rfind("firead: keys=: entry 1 \"400:1\"", 0), 0u)
        << visit["problem"];
    EXPECT_LT(std::stoi(visit["problemTop"]), 40);
    EXPECT_EQ(visit["back"], "./ Back to all programs");
    EXPECT_EQ(visit["scroll"], "390x844");
}

TEST(WebPageVisit, OnAPhoneNothingScrollsSidewaysAndThePictureIsAsWideAsTheScreen) {
    const PageVisit visit("phone");
    EXPECT_EQ(visit["view"], "390x844");
    EXPECT_EQ(visit["runScroll"], "390x844");
    EXPECT_EQ(visit["galleryScroll"].rfind("390x", 0), 0u) << visit["galleryScroll"];
    const auto [left, top, right, bottom] = visit.box("picture");
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 390);
    EXPECT_GE(top, 0);
    EXPECT_LE(bottom, 844);
    EXPECT_NEAR((right - left) * 3, (bottom - top) * 4, 4) << visit["picture"];
    // The bar and the line on keys and buttons are on the screen too.
    EXPECT_EQ(
        visit["shown"],
        "stage bar name status speed slower pause step faster esc fullscreen shot record help "
        "console");
}

// Buttons used by mouse or touch give the keys back to the picture.
TEST(WebPageVisit, EscAfterAButtonStillReachesTheProgram) {
    const PageVisit visit("keys-after-buttons");
    EXPECT_EQ(visit["click-faster"], "firead — exit 0");
    EXPECT_EQ(visit["tap-slower"], "firead — exit 0");
}

TEST(WebPageVisit, OnceTheProgramHasEndedInFullScreenEscLeavesItAndTheBarIsThere) {
    const PageVisit visit("fullscreen");
    EXPECT_EQ(visit["title"], "sineplot — exit 0");
    EXPECT_EQ(visit["fullAtEnd"], "true");
    EXPECT_EQ(visit["barAtEnd"], "true") << "the bar, with the exit status, in full screen";
    EXPECT_EQ(visit["leftAfterEsc"], "true");
    EXPECT_EQ(visit["barAfterEsc"], "true");
}

TEST(WebPageVisit, OnATouchScreenTheHelpNamesButtonsAndTheBarStaysPut) {
    const PageVisit visit("touch");
    const std::string help = visit["help"];
    for (const char* key : {"Ctrl", "Alt", "F9", "F10", "F11", "F12", "Pause or", "click"}) {
        EXPECT_EQ(help.find(key), std::string::npos) << key << " in: " << help;
    }
    EXPECT_NE(help.find("Slower"), std::string::npos) << help;
    EXPECT_EQ(visit["title"], "firead — exit 0");
    EXPECT_EQ(visit["barEnded"], visit["barRunning"]) << "the bar moved at the end";
    int width = 0, height = 0;
    ASSERT_EQ(std::sscanf(visit["smallest"].c_str(), "%dx%d", &width, &height), 2)
        << visit["smallest"];
    EXPECT_GE(width, 44);
    EXPECT_GE(height, 44);
}

// The build's project home, linked from the gallery and from every program's page; none when
// the build names none.
TEST(WebPageVisit, TheProjectsHomeIsLinkedWhereTheBuildSetsIt) {
    const PageVisit visit("project");
    auto line = [](const std::string& home) {
        return home.empty() ? home
                            : "dosvga: its home, source and documentation at " + home + " " + home;
    };
    EXPECT_EQ(visit["setHome"], "https://dosvga.example/home");
    EXPECT_EQ(visit["setGallery"], line(visit["setHome"]));
    EXPECT_EQ(visit["setProgram"], line(visit["setHome"]));
    EXPECT_EQ(visit["builtGallery"], line(visit["builtHome"]));
    EXPECT_EQ(visit["builtProgram"], line(visit["builtHome"]));
}

// Once visited, the page is kept: with no network at all a reload runs mandala to its error
// line and the same picture as online.
TEST(WebPageVisit, AVisitedPageRunsTheSameWithoutTheNetwork) {
    const PageVisit visit("offline");
    EXPECT_EQ(visit["kept"], "true");
    EXPECT_EQ(visit["online"].rfind("mandala — exit 205|Runtime error 205 at ", 0), 0u)
        << visit["online"];
    EXPECT_EQ(visit["offline"], visit["online"]);
}

TEST(WebPageVisit, ChromiumCouldInstallThePage) {
    const PageVisit visit("install");
    EXPECT_EQ(visit["manifest"], "manifest.webmanifest");
    EXPECT_EQ(visit["errors"], "");
    EXPECT_EQ(visit["name"], "dosvga: five DOS VGA programs");
    EXPECT_EQ(visit["display"], "kStandalone");
    EXPECT_EQ(visit["start"], "/");
    EXPECT_NE(visit["icons"], "0");
}

TEST(WebPageVisit, TheIconIsServed) {
    const PageVisit visit("icon");
    EXPECT_EQ(visit["icon"], "icon.svg");
    EXPECT_EQ(visit["status"], "200");
    EXPECT_EQ(visit["type"], "image/svg+xml");
    EXPECT_EQ(visit["svg"], "true");
}

// The browser shows a WebP recording as the file says: its size, its frames, its length.
TEST(WebPageRecording, ChromiumPlaysTheWebpAsRecorded) {
    const std::string webp = testsupport::temp_path("firead.webp");
    ASSERT_EQ(
        testsupport::run_program("firead", {{"DOSVGA_KEYS", "141:01"}, {"DOSVGA_RECORD", webp}})
            .exit_code,
        0);
    const testwebp::Animation recorded = testwebp::decode(webp);
    const PageVisit shown("recording --file '" + webp + "'");
    EXPECT_EQ(shown["natural"], "320x200");
    EXPECT_EQ(shown["animated"], "true");
    EXPECT_EQ(shown["frames"], std::to_string(recorded.ends_ms.size()));
    EXPECT_EQ(shown["milliseconds"], std::to_string(recorded.ends_ms.back()));
}

// Record, then Pause twice and Ctrl+F6: the page downloads what was shown in between, its
// frames those of a headless recording of the same key script from one refresh on, at the same
// emulated times, the paused time not in it.
TEST(WebPageRecording, RecordAndStopDownloadTheRefreshesBetweenThemButThePause) {
    const std::string reference = testsupport::temp_path("reference.webp");
    const auto native = testsupport::run_program(
        "firead",
        {{"DOSVGA_KEYS", "800:01"}, {"DOSVGA_SPEED", "200"}, {"DOSVGA_RECORD", reference}});
    ASSERT_EQ(native.exit_code, 0) << native.err;
    const std::string recorded = testsupport::temp_path("page-recording.webp");
    const PageRun page = run_page("firead", "--keys 800:01",
                                  "--requests 2500,record,800,Pause,1000,Pause,800,ctrl+F6 "
                                  "--recording '" +
                                      recorded + "'");
    EXPECT_EQ(page.title, "firead — exit 0") << page.output;
    EXPECT_EQ(json_field(page.output, "recordingName"), "firead.webp") << page.output;
    // Record's state may show after the driver has looked (the recorder loads first).
    EXPECT_EQ(json_field(page.output, "speeds"),
              "speed 200|paused at speed 200|speed 200|speed 200")
        << page.output;
    const std::string records = json_field(page.output, "records").value_or("");
    EXPECT_TRUE(records == "Stop|Stop|Stop|Record" || records == "Record|Stop|Stop|Record")
        << page.output;
    testwebp::expect_stretch_of(testwebp::frames_of(reference), recorded, false);
}

// The replay= of a link, as the page's address holds it.
std::string replay_of(const std::string& link) {
    const size_t at = link.find("replay=");
    std::string text;
    if (at == std::string::npos) return text;
    for (size_t i = at + 7; i < link.size() && link[i] != '&'; ++i) {
        if (link[i] == '+') {
            text += ' ';
        } else if (link[i] == '%' && i + 2 < link.size()) {
            text += static_cast<char>(std::stoi(link.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            text += link[i];
        }
    }
    return text;
}

// "Link to this run" after a run with the speed's buttons and keys, a pause, a step and Esc
// gives the run again, in a new page and natively: the same picture, console and status.
TEST(WebPageReplay, TheLinkToARunGivesItAgainInANewPageAndNatively) {
    for (const std::string program : {"firead", "sinetrail", "mandala"}) {
        SCOPED_TRACE(program);
        const std::string live_shot = testsupport::temp_path(program + "-live.png");
        const PageRun live = run_page(program, "",
                                      "--requests faster,pause,step,ctrl+F10,Pause,ctrl+F11 "
                                      "--press-esc --shot '" +
                                          live_shot + "'");
        ASSERT_EQ(live.title, program + " — exit 0") << live.output;
        const std::string replay = replay_of(json_field(live.output, "link").value_or(""));
        for (const char* event : {"speed 200\n", " speed 400\n", " pause\n", " step after "}) {
            EXPECT_NE(replay.find(event), std::string::npos) << event << " not in " << live.output;
        }
        const std::string replay_file = testsupport::temp_path(program + "-replay.txt");
        if (FILE* file = std::fopen(replay_file.c_str(), "w")) {
            std::fputs(replay.c_str(), file);
            std::fclose(file);
        }
        const std::string native_shot = testsupport::temp_path(program + "-native.png");
        const testsupport::RunResult native = testsupport::run_program(
            program, {{"DOSVGA_REPLAY", replay_file}, {"DOSVGA_SHOT", native_shot}});
        EXPECT_EQ(native.exit_code, 0) << native.err;
        EXPECT_EQ(native.out, live.console);
        EXPECT_TRUE(testsupport::pictures_equal(shared(testsupport::read_png(native_shot)),
                                                testsupport::read_png(live_shot), "native"));

        const std::string again_shot = testsupport::temp_path(program + "-again.png");
        const PageRun again =
            run_page(program, "--replay '" + replay + "'", "--shot '" + again_shot + "'");
        EXPECT_EQ(again.title, program + " — exit 0") << again.output;
        EXPECT_EQ(again.console, live.console);
        EXPECT_TRUE(testsupport::pictures_equal(testsupport::read_png(live_shot),
                                                testsupport::read_png(again_shot), "new page"));
        EXPECT_EQ(replay_of(json_field(again.output, "link").value_or("")), replay)
            << "the run given again is the same run";
    }
}

// As fast as the browser computes, the clock's moves make mandala's link too long for an
// address: the page says so in one line. A replay beside a key script is refused as the
// variables are.
TEST(WebPageReplay, ALinkTooLongIsSaidSoAndAMalformedReplayIsRefused) {
    const PageRun fast = run_page("mandala", "--speed max");
    EXPECT_EQ(json_field(fast.output, "link").value_or("?"), "") << fast.output;
    EXPECT_NE(json_field(fast.output, "longLink").value_or("").find("too long for an address"),
              std::string::npos)
        << fast.output;
    const PageRun refused = run_page("firead", "--replay 'speed 200' --keys 5:01");
    EXPECT_EQ(refused.problem,
              "firead: replay=: the replay holds the keys and the speed of its run; leave keys= "
              "unset")
        << refused.output;
}

// Chromium plays an MP4 recording in its <video>: its size and length, and a frame of the fire
// drawn from it.
TEST(WebPageRecording, ChromiumPlaysTheMp4) {
    const std::string webp = testsupport::temp_path("firead-video.webp");
    const std::string mp4 = testsupport::temp_path("firead-video.mp4");
    for (const std::string& path : {webp, mp4}) {
        ASSERT_EQ(
            testsupport::run_program("firead", {{"DOSVGA_KEYS", "141:01"}, {"DOSVGA_RECORD", path}})
                .exit_code,
            0);
    }
    const testwebp::Animation recorded = testwebp::decode(webp);
    const PageVisit shown("video --file '" + mp4 + "'");
    EXPECT_EQ(shown["canPlay"], "probably");
    ASSERT_EQ(shown["loaded"], "yes");
    EXPECT_EQ(shown["size"], "1600x1200");
    EXPECT_LE(std::abs(std::stoi(shown["milliseconds"]) - recorded.ends_ms.back()), 15);
    // The fire fills the lower part of the screen.
    EXPECT_GE(std::stoi(shown["litShare"]), 10) << shown["litShare"];
}

}  // namespace
