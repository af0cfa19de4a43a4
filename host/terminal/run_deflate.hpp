#pragma once
// A zlib stream made quickly of bytes whose repeats are runs: each run of a byte repeated is
// one match of the byte before it, and nothing else is searched for; one block of Huffman codes
// made for the stream. An enlarged picture's rows, filtered as PNG does, are such bytes: where
// a row repeats the one above, all zeros.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

class RunDeflate {
  public:
    void add(const uint8_t* bytes, size_t count);
    // As add() of `count` zeros, without making them.
    void add_zeros(size_t count);
    // The whole stream: header, block and checksum. The deflater is then empty again.
    std::string finish();

  private:
    void literal(uint8_t byte);
    // `count` more of the byte before.
    void run(size_t count);

    // A literal byte, or a match of the byte before (its length + 256).
    std::vector<uint16_t> tokens_;
    int last_ = -1;  // the byte before, -1 at the start
    uint32_t adler_a_ = 1, adler_b_ = 0;
};

}  // namespace host
