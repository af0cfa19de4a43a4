#include "host/terminal/kitty_picture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(KittyPicture, Base64) {
    const std::pair<std::string, std::string> cases[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {std::string("\xff\x00\x10", 3), "/wAQ"}};
    for (const auto& [bytes, text] : cases) EXPECT_EQ(host::base64(bytes), text) << text;
}

TEST(KittyPicture, ALongPayloadIsCutIntoChunksThatEachCarryAllTheKeys) {
    const std::string payload(4096 * 2 + 10, 'A');
    const std::string sent = host::kitty_command("a=f,i=1,q=2,r=2", payload);
    const std::string keys = "\x1b_Ga=f,i=1,q=2,r=2";
    EXPECT_EQ(sent, keys + ",m=1;" + std::string(4096, 'A') + "\x1b\\" + keys + ",m=1;" +
                        std::string(4096, 'A') + "\x1b\\" + keys + ",m=0;" + std::string(10, 'A') +
                        "\x1b\\");
    EXPECT_EQ(host::kitty_command("a=d,d=I,i=1,q=2", ""), "\x1b_Ga=d,d=I,i=1,q=2,m=0\x1b\\");
}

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
    const std::string first = picture.show(*frame, area);
    EXPECT_EQ(
        first.rfind("\x1b[?2026h\x1b[3;4H\x1b_Ga=T,i=1,p=1,q=2,C=1,f=100,s=640,v=480,X=0,Y=0,", 0),
        0u)
        << testing::PrintToString(first.substr(0, 80));
    EXPECT_EQ(count(first, "\x1b_Ga=f,i=1,q=2,c=1,"), 2u) << "the two frames edited later";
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

}  // namespace
