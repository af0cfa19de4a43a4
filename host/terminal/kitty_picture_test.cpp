#include "host/terminal/kitty_picture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// How many times `part` occurs in `text`.
size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(KittyPicture, SentWholeOnceThenOnlyTheChangedRectangleOfTheFrameNotShown) {
    auto frame = std::make_unique<pc::Frame>();
    frame->width = 640;
    frame->height = 480;
    frame->graphics = true;
    frame->pixels.fill(0);
    frame->dac[1] = {63, 0, 0};
    // 70 x 28 cells of 10 x 20 pixels: 700 x 560, where 640 x 480 is shown once, at 30, 40.
    const host::CellArea area{70, 28, 10, 20};
    host::KittyPicture picture;
    EXPECT_EQ(picture.last_row(), -1);
    const std::string first = picture.show(*frame, area);
    EXPECT_EQ(first.rfind("\x1b[?2026h\x1b[0;48;2;0;0;0m\x1b[2J\x1b[0m\x1b[3;4H\x1b_Ga=T,i=1,p=1,q="
                          "2,C=1,f=100,s=640,v=480,X=0,Y=0,",
                          0),
              0u)
        << testing::PrintToString(first.substr(0, 80));
    EXPECT_EQ(count(first, "\x1b_Ga=f,i=1,q=2,c=1,"), 2u) << "the two frames edited later";
    EXPECT_EQ(picture.last_row(), 25) << "rows 2 to 25 hold 480 pixels from the third";
    EXPECT_EQ(picture.show(*frame, area), "") << "nothing changed";

    struct Step {
        int x, y;
        const char* edit;
    };
    // Each frame edited is the one not shown, and takes what changed since it was last edited;
    // rectangles this small cost less as deflated RGB than as a PNG.
    for (const Step& step : {Step{10, 20, "r=2,x=10,y=20,f=24,o=z,s=1,v=1"},
                             Step{30, 5, "r=3,x=10,y=5,f=24,o=z,s=21,v=16"},
                             Step{31, 5, "r=2,x=30,y=5,f=24,o=z,s=2,v=1"}}) {
        frame->pixels[static_cast<size_t>(step.y * 640 + step.x)] = 1;
        const std::string sent = picture.show(*frame, area);
        EXPECT_NE(sent.find(std::string("\x1b_Ga=f,i=1,q=2,") + step.edit + ",m=0;"),
                  std::string::npos)
            << testing::PrintToString(sent.substr(0, 90));
        const std::string shown = std::string("\x1b_Ga=a,i=1,q=2,c=") + step.edit[2];
        EXPECT_NE(sent.find(shown), std::string::npos) << shown;
        EXPECT_EQ(sent.find("a=T"), std::string::npos);
    }

    EXPECT_EQ(picture.erase(), "\x1b_Ga=d,d=I,i=1,q=2,m=0\x1b\\");
    EXPECT_NE(picture.show(*frame, area).find("a=T"), std::string::npos) << "sent whole again";
    // A terminal of another size: placed anew, and the sharp fit sends deflated RGB.
    const std::string refit = picture.show(*frame, {101, 50, 10, 20});
    EXPECT_NE(refit.find("a=T,i=1,p=1,q=2,C=1,f=24,o=z,s="), std::string::npos)
        << refit.substr(0, 80);
}

// kitty itself enlarges exactly: it gets the picture at its own size, a pixel for each block of
// one colour, padded with transparent margins to whole cells and stretched over them.
TEST(KittyPicture, TheTerminalEnlargesWhatItCanExactlyOverWholeCells) {
    // Only kitty before 0.32.2 repeats pixels; from there on it interpolates.
    for (const auto& [name, exact] :
         std::vector<std::pair<std::string, bool>>{{"kitty(0.26.5)", true},
                                                   {"kitty(0.32.1)", true},
                                                   {"kitty(0.19)", true},
                                                   {"kitty(0.32.2)", false},
                                                   {"kitty(0.35.2)", false},
                                                   {"kitty(1.0.0)", false},
                                                   {"kitty(0.40)", false},
                                                   {"kitty()", false},
                                                   {"kitty(0.26.5-rc1)", false},
                                                   {"kitty(0.26.5.1)", false},
                                                   {"kitty(0.26.5", false},
                                                   {"kitty 0.26.5", false},
                                                   {"ghostty 1.1.3", false},
                                                   {"WezTerm 20240203", false},
                                                   {"XTerm(379)", false},
                                                   {"", false}}) {
        EXPECT_EQ(host::enlarges_exactly(name), exact) << name;
    }
    auto frame = std::make_unique<pc::Frame>();
    frame->width = 320;
    frame->height = 400;
    frame->lines_doubled = true;
    frame->graphics = true;
    frame->pixels.fill(0);
    frame->dac[1] = {63, 0, 0};
    const auto paint = [&](int x, int y, int size) {
        for (int line = 2 * y; line < 2 * (y + size); ++line) {
            for (int column = x; column < x + size; ++column) {
                frame->pixels[static_cast<size_t>(line * 320 + column)] = 1;
            }
        }
    };
    paint(0, 0, 4);
    // 170 x 65 cells of 10 x 20 pixels: 320 x 200 enlarged 5 x 6 times at 50, 50, each 4 x 4
    // block one pixel, 20 x 24 screen pixels: 80 x 50 over 160 x 60 cells, none left over.
    const host::CellArea area{170, 65, 10, 20};
    host::KittyPicture picture;
    picture.let_terminal_enlarge(true);
    const std::string first = picture.show(*frame, area);
    EXPECT_NE(first.find("\x1b[3;6H\x1b_Ga=T,i=1,p=1,q=2,C=1,f=24,o=z,s=80,v=50,c=160,r=60,"),
              std::string::npos)
        << testing::PrintToString(first.substr(0, 90));
    EXPECT_EQ(picture.last_row(), 61);
    paint(8, 4, 4);
    const std::string edit = picture.show(*frame, area);
    EXPECT_NE(edit.find("\x1b_Ga=f,i=1,q=2,r=2,x=2,y=1,f=24,o=z,s=1,v=1,"), std::string::npos)
        << testing::PrintToString(edit.substr(0, 90));
    // A pixel alone: no blocks any more, so the picture is deleted and sent anew, a pixel a
    // pixel, with a transparent line below (6 screen pixels a pixel, 20 a cell, so 210 lines).
    paint(13, 7, 1);
    const std::string anew = picture.show(*frame, area);
    EXPECT_EQ(
        anew.rfind("\x1b[?2026h\x1b_Ga=d,d=I,i=1,q=2,m=0\x1b\\\x1b[0;48;2;0;0;0m\x1b[2J\x1b[0m"
                   "\x1b[3;6H\x1b_Ga=T,i=1,p=1,q=2,"
                   "C=1,f=32,o=z,s=320,v=210,c=160,r=63,",
                   0),
        0u)
        << testing::PrintToString(anew.substr(0, 120));
    // Fitted sharply, it is enlarged here as for any terminal.
    EXPECT_NE(picture.show(*frame, {101, 50, 10, 20}).find("a=T,i=1,p=1,q=2,C=1,f=24,o=z,s=1010,"),
              std::string::npos);
}

}  // namespace
