#include "host/terminal/kitty_picture.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "host/picture/test_frames.hpp"

namespace {

// How many times `part` occurs in `text`.
size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(KittyPicture, SentWholeOnceThenOnlyTheChangedRectanglesOfTheFrameOnShow) {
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
    EXPECT_EQ(count(first, "\x1b_Ga=f,i=1,q=2,c=1,"), 1u) << "the frame edited later";
    EXPECT_NE(first.find("\x1b_Ga=a,i=1,q=2,c=2,"), std::string::npos) << "and shown";
    EXPECT_EQ(picture.last_row(), 25) << "rows 2 to 25 hold 480 pixels from the third";
    EXPECT_EQ(picture.show(*frame, area), "") << "nothing changed";

    struct Step {
        int x, y;
        const char* edit;
    };
    // The frame on show is overwritten where it changed since the last refresh, and stays on
    // show; rectangles this small cost less as deflated RGB than as a PNG.
    for (const Step& step :
         {Step{10, 20, "x=10,y=20,f=24,o=z,s=1,v=1"}, Step{30, 5, "x=30,y=5,f=24,o=z,s=1,v=1"},
          Step{31, 5, "x=31,y=5,f=24,o=z,s=1,v=1"}}) {
        frame->pixels[static_cast<size_t>(step.y * 640 + step.x)] = 1;
        const std::string sent = picture.show(*frame, area);
        EXPECT_NE(sent.find(std::string("\x1b_Ga=f,i=1,q=2,X=1,C=1,r=2,") + step.edit + ",m=0;"),
                  std::string::npos)
            << testing::PrintToString(sent.substr(0, 90));
        EXPECT_EQ(count(sent, "\x1b_G"), 1u) << "one edit, no other command";
    }

    EXPECT_EQ(picture.erase(), "\x1b_Ga=d,d=I,i=1,q=2,m=0\x1b\\");
    EXPECT_NE(picture.show(*frame, area).find("a=T"), std::string::npos) << "sent whole again";
    // A terminal of another size: placed anew, and the sharp fit sends an RGB PNG.
    const std::string refit = picture.show(*frame, {101, 50, 10, 20});
    EXPECT_NE(refit.find("a=T,i=1,p=1,q=2,C=1,f=100,s="), std::string::npos) << refit.substr(0, 80);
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
    EXPECT_NE(edit.find("\x1b_Ga=f,i=1,q=2,X=1,C=1,r=2,x=2,y=1,f=24,o=z,s=1,v=1,"),
              std::string::npos)
        << testing::PrintToString(edit.substr(0, 90));
    // A pixel alone: no blocks any more, so the picture is deleted and sent anew, a pixel a
    // pixel, with a transparent line below (6 screen pixels a pixel, 20 a cell, so 210 lines).
    paint(13, 7, 1);
    const std::string anew = picture.show(*frame, area);
    EXPECT_EQ(
        anew.rfind("\x1b[?2026h\x1b_Ga=d,d=I,i=1,q=2,m=0\x1b\\\x1b[0;48;2;0;0;0m\x1b[2J\x1b[0m"
                   "\x1b[3;6H\x1b_Ga=T,i=1,p=1,q=2,"
                   "C=1,f=100,s=320,v=210,c=160,r=63,",
                   0),
        0u)
        << testing::PrintToString(anew.substr(0, 120));
    // Fitted sharply, it is enlarged here as for any terminal.
    EXPECT_NE(picture.show(*frame, {101, 50, 10, 20}).find("a=T,i=1,p=1,q=2,C=1,f=100,s=1010,"),
              std::string::npos);
}

// An image's frames as kitty keeps them, played from what the host sends: the whole image
// (a=T), frames made from the first with one pixel of their own (a=f,c=1), rectangles of a
// frame edited (a=f,r=N) and the frame shown (a=a,c=N), in PNGs or RGB, deflated or not.
// Pixels are 0xAARRGGBB.
struct KittyImage {
    int width = 0, height = 0;
    std::map<int, std::vector<uint32_t>> frames;
    int shown = 1;

    void play(const std::string& bytes) {
        std::string payload;
        for (size_t at = bytes.find("\x1b_G"); at != std::string::npos;
             at = bytes.find("\x1b_G", at + 1)) {
            const size_t end = bytes.find("\x1b\\", at);
            const std::string command = bytes.substr(at + 3, end - at - 3);
            const size_t semicolon = command.find(';');
            std::map<std::string, std::string> keys;
            const std::string listed = command.substr(0, semicolon);
            for (size_t from = 0; from < listed.size();) {
                size_t to = listed.find(',', from);
                if (to == std::string::npos) to = listed.size();
                const std::string key = listed.substr(from, to - from);
                keys[key.substr(0, key.find('='))] = key.substr(key.find('=') + 1);
                from = to + 1;
            }
            if (semicolon != std::string::npos) payload += command.substr(semicolon + 1);
            if (keys["m"] == "1") continue;
            act(keys, unbased(payload));
            payload.clear();
        }
    }

  private:
    static std::string unbased(const std::string& text) {
        static const std::string digits =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        uint32_t group = 0;
        int bits = 0;
        for (const char c : text) {
            if (c == '=') break;
            group = group << 6 | static_cast<uint32_t>(digits.find(c));
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                out += static_cast<char>(group >> bits);
            }
        }
        return out;
    }

    // The object of shared memory named `name`, read and unlinked, as the terminal takes it.
    static std::string taken(const std::string& name) {
        const int fd = shm_open(name.c_str(), O_RDONLY, 0);
        EXPECT_GE(fd, 0) << name;
        std::string data;
        char buffer[65536];
        for (ssize_t got; fd >= 0 && (got = read(fd, buffer, sizeof buffer)) > 0;) {
            data.append(buffer, static_cast<size_t>(got));
        }
        if (fd >= 0) close(fd);
        shm_unlink(name.c_str());
        return data;
    }

    // A rectangle's pixels: a PNG, or RGB (f=24), deflated or not (o=z), or in shared memory
    // (t=s).
    static std::vector<uint32_t> pixels_of(std::map<std::string, std::string>& keys,
                                           std::string data) {
        std::vector<uint32_t> pixels;
        if (keys["t"] == "s") {
            data = taken(data);
            EXPECT_EQ(data.size(), 3 * std::stoul(keys["s"]) * std::stoul(keys["v"]));
        }
        if (keys["f"] == "24") {
            if (keys["o"] == "z") {
                std::string raw(3 * std::stoul(keys["s"]) * std::stoul(keys["v"]), '\0');
                uLongf size = static_cast<uLongf>(raw.size());
                EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                                     reinterpret_cast<const Bytef*>(data.data()),
                                     static_cast<uLong>(data.size())),
                          Z_OK);
                data = raw;
            }
            for (size_t i = 0; i + 2 < data.size(); i += 3) {
                pixels.push_back(0xFF000000u |
                                 static_cast<uint32_t>(static_cast<uint8_t>(data[i]) << 16 |
                                                       static_cast<uint8_t>(data[i + 1]) << 8 |
                                                       static_cast<uint8_t>(data[i + 2])));
            }
            return pixels;
        }
        EXPECT_EQ(keys["f"], "100");
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        EXPECT_TRUE(png_image_begin_read_from_memory(&image, data.data(), data.size()));
        EXPECT_EQ(std::to_string(image.width), keys["s"]);
        EXPECT_EQ(std::to_string(image.height), keys["v"]);
        image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in memory, little-endian
        pixels.resize(static_cast<size_t>(image.width) * image.height);
        EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
        return pixels;
    }

    void put(std::vector<uint32_t>& frame, std::map<std::string, std::string>& keys,
             const std::string& data) {
        const std::vector<uint32_t> pixels = pixels_of(keys, data);
        const int x = keys.count("x") ? std::stoi(keys["x"]) : 0;
        const int y = keys.count("y") ? std::stoi(keys["y"]) : 0;
        const int across = std::stoi(keys["s"]);
        for (size_t i = 0; i < pixels.size(); ++i) {
            const int at_x = x + static_cast<int>(i) % across,
                      at_y = y + static_cast<int>(i) / across;
            ASSERT_TRUE(at_x < width && at_y < height) << at_x << ", " << at_y;
            frame[static_cast<size_t>(at_y * width + at_x)] = pixels[i];
        }
    }

    void act(std::map<std::string, std::string>& keys, const std::string& data) {
        if (keys["a"] == "d") {
            frames.clear();
        } else if (keys["a"] == "T") {
            width = std::stoi(keys["s"]);
            height = std::stoi(keys["v"]);
            frames = {{1, std::vector<uint32_t>(static_cast<size_t>(width * height), 0)}};
            put(frames[1], keys, data);
            shown = 1;
        } else if (keys["a"] == "f" && keys.count("r") == 0) {
            const int number = static_cast<int>(frames.size()) + 1;
            frames[number] = frames[std::stoi(keys["c"])];
            put(frames[number], keys, data);
        } else if (keys["a"] == "f") {
            put(frames[std::stoi(keys["r"])], keys, data);
        } else if (keys["a"] == "a") {
            shown = std::stoi(keys["c"]);
        }
    }
};

// Enlarged here, exactly or sharply, the frame on show after every refresh is the picture as
// the window draws it, pixel for pixel, while the picture and its colours change.
TEST(KittyPicture, TheFrameShownIsThePictureAsTheWindowDrawsIt) {
    // 170 x 65 cells of 10 x 20: 1600 x 1200 exactly; 101 x 50: 1010 x 758, fitted sharply;
    // each as data, and in shared memory once the terminal has fallen behind.
    for (const auto& [area, handed_over] : {std::pair{host::CellArea{170, 65, 10, 20}, false},
                                            std::pair{host::CellArea{101, 50, 10, 20}, false},
                                            std::pair{host::CellArea{170, 65, 10, 20}, true},
                                            std::pair{host::CellArea{101, 50, 10, 20}, true}}) {
        SCOPED_TRACE(testing::Message() << area.columns << (handed_over ? " handed over" : ""));
        const auto frame = host::testing::blocks_frame();
        host::KittyPicture picture;
        if (handed_over) {
            picture.use_shared_memory();
            for (int times = 0; times < 10; ++times) picture.fell_behind();
        }
        size_t in_shared_memory = 0;
        KittyImage terminal;
        host::PictureScaler scaler;
        std::vector<uint32_t> expected;  // drawn where the picture changed, as in the window
        std::mt19937 random(3);
        for (int step = 0; step < 6; ++step) {
            // A few pixels, a line of them, and at one step a colour.
            for (int n = 0; n < 5 * step; ++n) {
                frame->pixels[random() % (320 * 400)] = static_cast<uint8_t>(random());
            }
            std::fill_n(&frame->pixels[static_cast<size_t>(40 * step) * 320], 320, step);
            if (step == 4) frame->dac[3] = {1, 2, 3};
            const std::string sent = picture.show(*frame, area);
            in_shared_memory += count(sent, ",t=s,");
            terminal.play(sent);
            EXPECT_TRUE(picture.taken());
            const host::Placement fit =
                host::fit_picture(320, 200, area.columns * 10, area.rows * 20);
            std::array<uint32_t, 256> colours;
            for (size_t i = 0; i < colours.size(); ++i)
                colours[i] = 0xFF000000u | pc::rgb888(frame->dac[i]);
            expected.resize(static_cast<size_t>(fit.width * fit.height));
            host::Placement at_corner = fit;
            at_corner.x = at_corner.y = 0;
            scaler.draw(*frame, colours, at_corner,
                        {expected.data(), fit.width, fit.height, fit.width}, 0);
            ASSERT_EQ(terminal.width, fit.width);
            ASSERT_EQ(terminal.height, fit.height);
            const std::vector<uint32_t>& shown = terminal.frames[terminal.shown];
            const auto first = std::mismatch(shown.begin(), shown.end(), expected.begin());
            EXPECT_TRUE(first.first == shown.end())
                << "step " << step << ": first wrong at "
                << (first.first - shown.begin()) % fit.width << ", "
                << (first.first - shown.begin()) / fit.width << std::hex << " " << *first.first
                << " for " << *first.second;
        }
        EXPECT_EQ(in_shared_memory > 0, handed_over) << in_shared_memory;
    }
}

// What is handed to the terminal in shared memory and not taken is unlinked when the picture is
// deleted, and when it is no more; while more than a few wait, the terminal has not taken the
// refresh.
TEST(KittyPicture, SharedMemoryNotTakenIsLeftBehindByNoWayOut) {
    const auto left = [] {
        size_t objects = 0;
        const std::string prefix = "dosvga-" + std::to_string(getpid()) + "-";
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm")) {
            objects += entry.path().filename().string().starts_with(prefix);
        }
        return objects;
    };
    const host::CellArea area{64, 20, 10, 20};  // 640 x 400, exactly: 256,000 pixels
    const auto frame = host::testing::blocks_frame();
    for (const bool erased : {true, false}) {
        {
            host::KittyPicture picture;
            picture.use_shared_memory();
            for (int times = 0; times < 10; ++times) picture.fell_behind();
            for (int step = 0; step < 6; ++step) {
                std::fill_n(frame->pixels.begin(), 320 * 400, static_cast<uint8_t>(step));
                EXPECT_NE(picture.show(*frame, area).find(",t=s,"), std::string::npos);
                EXPECT_EQ(picture.taken(), step < 3) << step;
            }
            EXPECT_EQ(left(), 6u);
            if (erased) {
                picture.erase();
                EXPECT_EQ(left(), 0u);
                EXPECT_TRUE(picture.taken());
            }
        }
        EXPECT_EQ(left(), 0u) << (erased ? "erased" : "destroyed");
    }
}

// Inside tmux every command is passed through to the terminal outside, and the image placed
// from the pane's corner there: rows and columns counted from the pane's.
TEST(KittyPicture, ThroughTmuxEachCommandIsPassedThroughAndPlacedFromThePane) {
    const auto frame = host::testing::blocks_frame();
    host::KittyPicture picture;
    picture.pass_through_tmux(5, 10);
    // 170 x 65 cells of 10 x 20: from the cell at column 5, row 2 of the pane.
    const std::string sent = picture.show(*frame, {170, 65, 10, 20});
    EXPECT_NE(sent.find("\x1bPtmux;\x1b\x1b"
                        "7\x1b\x1b[8;16H\x1b\x1b_Ga=T,i=1,"),
              std::string::npos)
        << testing::PrintToString(sent.substr(0, 120));
    for (size_t at = sent.find("_G"); at != std::string::npos; at = sent.find("_G", at + 1)) {
        ASSERT_EQ(sent.compare(at - 2, 2, "\x1b\x1b"), 0)
            << "a command not passed through at " << at;
    }
    EXPECT_EQ(picture.erase(), "\x1bPtmux;\x1b\x1b_Ga=d,d=I,i=1,q=2,m=0\x1b\x1b\\\x1b\\");
}

}  // namespace
