#include "host/terminal/sixel_picture.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/picture/test_frames.hpp"

namespace {

// A terminal's screen of pixels, each the colour register that last painted it (-1: none,
// black: cleared to black), drawn from what the host sends: cursor positions, the screen
// cleared in the background set, and sixel images, nothing else.
struct SixelScreen {
    SixelScreen(int width_, int height_, int cell_width_, int cell_height_)
        : width(width_), height(height_), cell_width(cell_width_), cell_height(cell_height_) {}

    int width, height, cell_width, cell_height;
    std::vector<int> pixels = std::vector<int>(static_cast<size_t>(width * height), -1);
    std::map<int, std::array<int, 3>> registers;  // as last defined, in percent

    static constexpr int black = -2;
    int at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }

    void play(const std::string& bytes) {
        int row = 0, column = 0, background = -1;
        for (size_t i = 0; i < bytes.size();) {
            if (bytes.compare(i, 2, "\x1b[") == 0) {
                const size_t end = bytes.find_first_not_of("0123456789;?", i + 2);
                const std::string parameters = bytes.substr(i + 2, end - i - 2);
                if (bytes[end] == 'H') {
                    row = std::stoi(parameters) - 1;
                    column = std::stoi(parameters.substr(parameters.find(';') + 1)) - 1;
                } else if (bytes[end] == 'm') {
                    background = parameters == "0;48;2;0;0;0" ? black : -1;
                } else if (bytes[end] == 'J' && parameters == "2") {
                    pixels.assign(pixels.size(), background);
                }
                i = end + 1;
            } else if (bytes.compare(i, 7, "\x1bP0;1q\"") == 0) {
                i = image(bytes, i + 7, column * cell_width, row * cell_height);
            } else {
                ADD_FAILURE() << "unexpected byte " << int{bytes[i]} << " at " << i;
                return;
            }
        }
    }

    // Draws the image whose raster attributes start at `i`; where its end is.
    size_t image(const std::string& bytes, size_t i, int left, int top) {
        const size_t end = bytes.find("\x1b\\", i);
        i = bytes.find_first_not_of("0123456789;", i);
        int x = left, y = top, colour = 0;
        while (i < end) {
            const char c = bytes[i];
            if (c == '#') {
                const size_t stop = bytes.find_first_not_of("0123456789;", i + 1);
                std::vector<int> numbers;
                for (size_t from = i + 1; from < stop;) {
                    size_t to = bytes.find(';', from);
                    if (to > stop) to = stop;
                    numbers.push_back(std::stoi(bytes.substr(from, to - from)));
                    from = to + 1;
                }
                colour = numbers[0];
                if (numbers.size() == 5) registers[colour] = {numbers[2], numbers[3], numbers[4]};
                i = stop;
            } else if (c == '$') {
                x = left, ++i;
            } else if (c == '-') {
                x = left, y += 6, ++i;
            } else {
                int count = 1;
                if (c == '!') {
                    const size_t stop = bytes.find_first_not_of("0123456789", i + 1);
                    count = std::stoi(bytes.substr(i + 1, stop - i - 1));
                    i = stop;
                }
                const int bits = bytes[i++] - '?';
                for (int n = 0; n < count; ++n, ++x) {
                    for (int r = 0; r < 6; ++r) {
                        if ((bits >> r & 1) != 0 && x < width && y + r < height) {
                            pixels[static_cast<size_t>((y + r) * width + x)] = colour;
                        }
                    }
                }
            }
        }
        return end + 2;
    }
};

TEST(SixelPicture, TheScreenShowsThePictureAndOnlyChangedRowsAreSentAgain) {
    const auto frame = host::testing::blocks_frame();
    // 100 x 51 cells of 16 x 24 pixels, the last row left free: 1600 x 1200, the picture
    // enlarged 5 x 6 times from the first cell on.
    const host::CellArea area{100, 51, 16, 24};
    SixelScreen screen(1600, 1224, 16, 24);
    host::SixelPicture picture;
    screen.play(picture.show(*frame, area));
    for (int y = 0; y < 1200; y += 7) {
        for (int x = 0; x < 1600; x += 3) {
            ASSERT_EQ(screen.at(x, y), frame->picture_at(x / 5, y / 6)) << x << ", " << y;
        }
    }
    // Percentages of 63: 0 -> 0, 7 -> 11, 31 -> 49, 32 -> 51, 63 -> 100.
    EXPECT_EQ(screen.registers[0], (std::array<int, 3>{0, 100, 0}));
    EXPECT_EQ(screen.registers[31], (std::array<int, 3>{49, 51, 11}));
    EXPECT_EQ(picture.show(*frame, area), "") << "nothing changed";

    // One picture pixel on line 100 changes: the cell it lies in is sent again, in the row and
    // column of cells where it lies.
    frame->pixels[static_cast<size_t>(200 * 320 + 10)] = 7;
    const std::string sent = picture.show(*frame, area);
    EXPECT_EQ(sent.rfind("\x1b[?2026h\x1b[26;4H\x1bP0;1q\"1;1;16;24#", 0), 0u)
        << sent.substr(0, 40);
    SixelScreen again(1600, 1224, 16, 24);
    again.play(sent);
    EXPECT_EQ(again.at(52, 600), 7);
    EXPECT_EQ(again.at(52, 599), -1) << "a row not sent";
    EXPECT_EQ(again.at(47, 600), -1) << "a column not sent";
    EXPECT_EQ(again.at(48, 600), screen.at(48, 600));
}

// Whatever the terminal's background, the margins around the picture are black.
TEST(SixelPicture, TheMarginsAreBlack) {
    const auto frame = host::testing::blocks_frame();
    // 120 x 60 cells of 16 x 24 pixels: 1600 x 1200 from the cell at 10, 4 (160, 96 pixels).
    SixelScreen screen(1920, 1440, 16, 24);
    host::SixelPicture picture;
    screen.play(picture.show(*frame, {120, 60, 16, 24}));
    EXPECT_EQ(screen.at(165, 100), frame->picture_at(1, 0));
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{159, 600}, std::pair{800, 95},
                               std::pair{800, 1296}, std::pair{1760, 1439}}) {
        EXPECT_EQ(screen.at(x, y), SixelScreen::black) << x << ", " << y;
    }
}

}  // namespace
