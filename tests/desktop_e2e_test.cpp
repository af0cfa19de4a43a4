// The programs' menu entries as installed: desktop entries that desktop-file-validate accepts
// and that start the installed program, with icons made from the programs' own pictures.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/harness.hpp"

namespace {

const char* const programs[] = {"firead", "sineplot", "sinetrail", "mandala", "xyshade"};

const std::string stage = DOSVGA_STAGE;

// The keys of an entry's [Desktop Entry] group.
std::map<std::string, std::string> entry_keys(const std::string& path) {
    std::map<std::string, std::string> keys;
    std::ifstream in(path);
    EXPECT_TRUE(in) << "no " << path;
    for (std::string line; std::getline(in, line);) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos) keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

std::string entry_path(const std::string& prefix, const std::string& program) {
    return prefix + "/share/applications/dosvga-" + program + ".desktop";
}

const int icon_sizes[] = {16, 32, 48, 64, 128, 256};

std::string icon_path(const std::string& prefix, int size, const std::string& program) {
    const std::string square = std::to_string(size) + "x" + std::to_string(size);
    return prefix + "/share/icons/hicolor/" + square + "/apps/dosvga-" + program + ".png";
}

void expect_valid(const std::string& path) {
    const auto result = testsupport::run_executable("/usr/bin/desktop-file-validate", {}, {path});
    EXPECT_EQ(result.exit_code, 0) << path << "\n" << result.out << result.err;
    EXPECT_EQ(result.out + result.err, "") << path;
}

TEST(MenuEntries, ValidEntryPerProgramNamingItsInstalledProgramAndIcon) {
    for (const std::string program : programs) {
        const std::string path = entry_path(stage, program);
        expect_valid(path);
        auto keys = entry_keys(path);
        EXPECT_EQ(keys["Type"], "Application");
        EXPECT_EQ(keys["Name"], program);
        EXPECT_FALSE(keys["Comment"].empty()) << path;
        EXPECT_TRUE(keys["Categories"] == "Game;" || keys["Categories"] == "Graphics;") << path;
        EXPECT_EQ(keys["Exec"], testsupport::installed_path(program));
        EXPECT_EQ(access(keys["Exec"].c_str(), X_OK), 0) << keys["Exec"];
        EXPECT_EQ(keys["Icon"], "dosvga-" + program);
        EXPECT_EQ(keys["StartupWMClass"], program);  // the window's class
        for (const int size : icon_sizes) {
            EXPECT_TRUE(std::filesystem::exists(icon_path(stage, size, program))) << size;
        }
    }
}

// Read back with libpng as 8-bit RGBA.
struct Rgba {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

Rgba read_rgba(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Rgba result;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << path << ": " << image.message;
        return result;
    }
    image.format = PNG_FORMAT_RGBA;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr)) {
        ADD_FAILURE() << path << ": " << image.message;
    }
    return result;
}

// The picture, shown at 4:3 across the icon with clear bands above and below, at every size.
// Where it is whole and bright enough to need no help it keeps the picture's mean colour: the
// icon is made of that picture and nothing else.
TEST(MenuEntries, IconIsTheProgramsPictureAtFourByThree) {
    for (const std::string program : programs) {
        for (const int size : icon_sizes) {
            const Rgba icon = read_rgba(icon_path(stage, size, program));
            ASSERT_EQ(icon.width, size) << program;
            ASSERT_EQ(icon.height, size) << program;
            const int top = (size - size * 3 / 4) / 2;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    const bool inside = y >= top && y < top + size * 3 / 4;
                    ASSERT_EQ(icon.pixels[(static_cast<size_t>(y) * size + x) * 4 + 3],
                              inside ? 255 : 0)
                        << program << " " << size << " at " << x << "," << y;
                }
            }
        }
    }
    for (const std::string program : {"firead", "xyshade"}) {
        const Rgba icon = read_rgba(icon_path(stage, 128, program));
        std::array<double, 3> icon_mean{};
        for (int y = 16; y < 112; ++y) {
            for (int x = 0; x < 128; ++x) {
                const uint8_t* p = &icon.pixels[(static_cast<size_t>(y) * 128 + x) * 4];
                for (size_t k = 0; k < 3; ++k) icon_mean[k] += p[k] / (128.0 * 96);
            }
        }
        const testsupport::Picture picture =
            testsupport::read_png(DOSVGA_SOURCE_DIR "/docs/" + std::string(program) + ".png");
        std::array<double, 3> picture_mean{};
        for (const uint8_t index : picture.pixels) {
            for (size_t k = 0; k < 3; ++k) {
                picture_mean[k] +=
                    picture.palette[index][k] / static_cast<double>(picture.pixels.size());
            }
        }
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(icon_mean[k], picture_mean[k], 0.5) << program << " channel " << k;
        }
    }
}

// At 32 px, where a menu shows them, even the sparse pictures (thin points and lines on black)
// show: the brightest channel of the band's pixels is at least an eighth of full on average.
TEST(MenuEntries, IconsAreLegibleAt32Pixels) {
    for (const std::string program : programs) {
        const Rgba icon = read_rgba(icon_path(stage, 32, program));
        ASSERT_EQ(icon.width, 32) << program;
        double brightness = 0;
        for (int y = 4; y < 28; ++y) {
            for (int x = 0; x < 32; ++x) {
                const uint8_t* p = &icon.pixels[(static_cast<size_t>(y) * 32 + x) * 4];
                brightness += std::max({p[0], p[1], p[2]}) / (32.0 * 24);
            }
        }
        EXPECT_GE(brightness, 32) << program;
    }
}

// An install into a home whose path needs quoting: the entries stay valid and name the
// programs installed there.
TEST(MenuEntries, UserInstallIntoAPathThatNeedsQuoting) {
    const std::string prefix = testsupport::temp_path("my $HOME") + "/.local";
    const auto installed = testsupport::run_executable(
        DOSVGA_CMAKE, {}, {"--install", DOSVGA_BUILD_DIR, "--prefix", prefix});
    ASSERT_EQ(installed.exit_code, 0) << installed.out << installed.err;
    for (const std::string program : programs) {
        const std::string path = entry_path(prefix, program);
        expect_valid(path);
        const std::string escaped_prefix =
            prefix.substr(0, prefix.find('$')) + "\\\\$" + prefix.substr(prefix.find('$') + 1);
        EXPECT_EQ(entry_keys(path)["Exec"], "\"" + escaped_prefix + "/bin/" + program + "\"");
        EXPECT_EQ(access((prefix + "/bin/" + program).c_str(), X_OK), 0) << program;
    }
}

}  // namespace
