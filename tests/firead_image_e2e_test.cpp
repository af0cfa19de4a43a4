// The installed executable holds the program's memory image: the notice block that a console
// listing shows, and the advertisement text, as plain bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/harness.hpp"

namespace {

std::string installed_bytes() {
    std::ifstream file(testsupport::installed_path("firead"), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool printable(const std::string& text) {
    for (const char ch : text)
        if (ch < 0x20 || ch > 0x7E) return false;
    return true;
}

// Offset of the notice block: E9h FCh 00h, 171 characters, 1Ah, 5 x FFh, 76 x 00h.
size_t notice_offset(const std::string& image) {
    std::string tail(1, '\x1A');
    tail.append(5, '\xFF').append(76, '\0');
    for (size_t at = image.find("\xE9\xFC", 0, 2); at != std::string::npos;
         at = image.find("\xE9\xFC", at + 1, 2))
        if (image.size() >= at + 256 && image[at + 2] == '\0' &&
            image.compare(at + 174, tail.size(), tail) == 0 && printable(image.substr(at + 3, 171)))
            return at;
    return std::string::npos;
}

TEST(FireadImage, NoticeBlockHoldsThreeLinesEndedForConsoleListings) {
    const std::string image = installed_bytes();
    const size_t notice = notice_offset(image);
    ASSERT_NE(notice, std::string::npos);
    const std::string text = image.substr(notice + 3, 171);
    const std::string gap1(32, ' '), gap2(12, ' ');
    EXPECT_EQ(text.substr(14, 32), gap1);
    EXPECT_EQ(text.substr(14 + 32 + 68, 12), gap2);
    for (const auto& [start, length] : {std::pair{0, 14}, {46, 68}, {126, 45}}) {
        const std::string line =
            text.substr(static_cast<size_t>(start), static_cast<size_t>(length));
        EXPECT_NE(line.front(), ' ') << line;
        EXPECT_NE(line.back(), ' ') << line;
    }
}

// The text sits in the same image, after the notice and the code.
TEST(FireadImage, AdvertisementLineHasItsFixedShape) {
    const std::string image = installed_bytes();
    const size_t notice = notice_offset(image);
    ASSERT_NE(notice, std::string::npos);
    const std::string text = image.substr(notice + 256 + 510, 386);
    ASSERT_TRUE(printable(text));
    EXPECT_EQ(text.substr(0, 14), std::string(14, ' '));
    EXPECT_EQ(text.substr(375), std::string(11, ' '));
    std::vector<size_t> lengths;
    const std::string separator = "   -   ";
    size_t start = 14;
    for (size_t at = text.find(separator, start); at != std::string::npos;
         at = text.find(separator, start)) {
        lengths.push_back(at - start);
        start = at + separator.size();
    }
    lengths.push_back(375 - start);
    EXPECT_EQ(lengths, (std::vector<size_t>{42, 72, 30, 27, 14, 49, 85}));
    EXPECT_NE(text[14], ' ');
    EXPECT_NE(text[374], ' ');
}

}  // namespace
