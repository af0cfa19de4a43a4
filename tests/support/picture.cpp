// Reading, writing and comparing indexed PNG pictures.
#include <sstream>
#include <stdexcept>

#include "tests/support/harness.hpp"

namespace testsupport {
namespace {

std::string actual_path_for(const Picture& expected, const std::string& label) {
    if (expected.source_path.empty()) return temp_path(label + ".actual.png");
    const std::string& source = expected.source_path;
    const size_t dot = source.rfind('.');
    const size_t slash = source.rfind('/');
    const bool has_suffix = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (has_suffix ? source.substr(0, dot) : source) + ".actual.png";
}

std::string first_difference(const Picture& expected, const Picture& actual) {
    std::ostringstream why;
    if (expected.width != actual.width || expected.height != actual.height) {
        why << "size " << actual.width << " x " << actual.height << ", expected " << expected.width
            << " x " << expected.height;
        return why.str();
    }
    if (expected.palette_size != actual.palette_size) {
        why << "palette of " << actual.palette_size << " entries, expected "
            << expected.palette_size;
        return why.str();
    }
    for (int i = 0; i < expected.palette_size; ++i) {
        const auto& want = expected.palette[static_cast<size_t>(i)];
        const auto& got = actual.palette[static_cast<size_t>(i)];
        if (want != got) {
            why << "palette entry " << i << " is (" << +got[0] << ", " << +got[1] << ", " << +got[2]
                << "), expected (" << +want[0] << ", " << +want[1] << ", " << +want[2] << ")";
            return why.str();
        }
    }
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            if (expected.at(x, y) != actual.at(x, y)) {
                why << "pixel (" << x << ", " << y << ") is " << +actual.at(x, y) << ", expected "
                    << +expected.at(x, y);
                return why.str();
            }
        }
    }
    return "";
}

}  // namespace

Picture read_png(const std::string& path) {
    Picture picture;
    static_cast<host::IndexedImage&>(picture) = host::read_indexed_png(path);
    picture.source_path = path;
    return picture;
}

void write_png(const Picture& picture, const std::string& path) {
    host::write_indexed_png(picture, path);
}

::testing::AssertionResult pictures_equal(const Picture& expected, const Picture& actual,
                                          const std::string& label) {
    const std::string difference = first_difference(expected, actual);
    if (difference.empty()) return ::testing::AssertionSuccess();
    const std::string saved = actual_path_for(expected, label);
    try {
        write_png(actual, saved);
    } catch (const std::exception& error) {
        return ::testing::AssertionFailure()
               << label << ": " << difference << " (" << error.what() << ")";
    }
    return ::testing::AssertionFailure()
           << label << ": " << difference << " (actual picture: " << saved << ")";
}

Picture enlarged(const Picture& picture, int across, int down) {
    Picture big = picture;
    big.source_path.clear();
    big.width = picture.width * across;
    big.height = picture.height * down;
    big.phys_x = big.phys_y = 1;
    big.pixels.resize(static_cast<size_t>(big.width) * static_cast<size_t>(big.height));
    for (int y = 0; y < big.height; ++y) {
        for (int x = 0; x < big.width; ++x) {
            big.pixels[static_cast<size_t>(y) * static_cast<size_t>(big.width) +
                       static_cast<size_t>(x)] = picture.at(x / across, y / down);
        }
    }
    return big;
}

}  // namespace testsupport
