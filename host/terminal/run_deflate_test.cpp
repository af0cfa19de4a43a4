#include "host/terminal/run_deflate.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string inflated(const std::string& stream, size_t size) {
    std::string out(size + 1, '\0');
    uLongf length = static_cast<uLongf>(out.size());
    const int result = uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                                  reinterpret_cast<const Bytef*>(stream.data()),
                                  static_cast<uLong>(stream.size()));
    EXPECT_EQ(result, Z_OK);
    out.resize(length);
    return out;
}

// Each input is given in pieces (a count of zeros where the piece is empty); zlib inflates the
// stream, checksum included, to all of them in turn.
TEST(RunDeflate, InflatesToWhatWasAdded) {
    std::mt19937 random(7);
    std::string noise(70000, '\0');
    for (char& c : noise) c = static_cast<char>(random() % 256);
    std::string runs;
    for (int i = 0; i < 3000; ++i)
        runs += std::string(1 + random() % 300, static_cast<char>(i % 5));
    struct Piece {
        std::string bytes;
        size_t zeros = 0;
    };
    const std::vector<std::vector<Piece>> inputs = {
        {},
        {{"a"}},
        {{"", 1}},
        {{"", 259}, {"", 258}, {"", 1}, {"", 2}, {"x"}, {"", 3}},
        {{"aaaaaaaaa"}, {"aab"}, {"bbbb"}},
        {{noise}},
        {{runs}, {"", 100000}, {runs}},
        {{std::string(1000000, 'q')}, {noise.substr(0, 10)}},
    };
    for (size_t n = 0; n < inputs.size(); ++n) {
        host::RunDeflate deflate;
        std::string expected;
        for (const Piece& piece : inputs[n]) {
            if (piece.bytes.empty()) {
                deflate.add_zeros(piece.zeros);
                expected += std::string(piece.zeros, '\0');
            } else {
                deflate.add(reinterpret_cast<const uint8_t*>(piece.bytes.data()),
                            piece.bytes.size());
                expected += piece.bytes;
            }
        }
        const std::string stream = deflate.finish();
        EXPECT_EQ(inflated(stream, expected.size()), expected) << "input " << n;
        if (n == 6) {
            EXPECT_LT(stream.size(), runs.size() / 10) << "runs are packed";
        }
    }
}

}  // namespace
