// A tap of Esc in the page, press and release with nothing between them, ends every program that
// reads the key port in each of many tries: a key event pair sent to the picture, and the Esc
// button pressed from the keyboard, by the page's script and by the mouse
// (tests/web/tap_page.mjs in headless chromium).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/window_e2e_tools.hpp"

namespace {

constexpr int tries = 20;

struct PageTap {
    const char* program;
    const char* speed;  // the address's speed=; empty: the default
    int status;
    // As fast as the host, `mandala` may meet its own end (205) before the tap comes.
    int or_status = -1;
};

void PrintTo(const PageTap& tap, std::ostream* out) {
    *out << tap.program << " speed=" << (*tap.speed != '\0' ? tap.speed : "default");
}

class WebPageTap : public testing::TestWithParam<PageTap> {};

TEST_P(WebPageTap, EndsTheProgramEveryTimeHoweverTheTapIsMade) {
    const PageTap& tap = GetParam();
    auto ended = [&](int status) {
        return std::string("\"") + tap.program + " — exit " + std::to_string(status) + "\"";
    };
    for (const char* way : {"keys", "button-enter", "button-click", "button-mouse"}) {
        SCOPED_TRACE(way);
        const std::string report = e2e::command_output(
            std::string("node '") + DOSVGA_WEB_TAP_DRIVER + "' --site '" + DOSVGA_WEB_SITE +
            "' --program " + tap.program + " --way " + way + " --tries " + std::to_string(tries) +
            (*tap.speed != '\0' ? std::string(" --speed ") + tap.speed : ""));
        int count = 0;
        for (const int status : {tap.status, tap.or_status}) {
            for (size_t at = report.find(ended(status)); at != std::string::npos;
                 at = report.find(ended(status), at + 1)) {
                ++count;
            }
        }
        EXPECT_EQ(count, tries) << report;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, WebPageTap,
                         testing::Values(PageTap{"sinetrail", "", 0}, PageTap{"xyshade", "", 0},
                                         PageTap{"mandala", "", 0}, PageTap{"firead", "", 0},
                                         PageTap{"sinetrail", "max", 0},
                                         PageTap{"xyshade", "max", 0},
                                         PageTap{"mandala", "max", 0, 205},
                                         PageTap{"firead", "max", 0}),
                         [](const testing::TestParamInfo<PageTap>& row) {
                             return std::string(row.param.program) + "_speed_" +
                                    (*row.param.speed != '\0' ? row.param.speed : "default");
                         });

}  // namespace
