#include "host/terminal/run_deflate.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <functional>
#include <queue>
#include <utility>

namespace host {
namespace {

constexpr uint32_t adler_base = 65521;
constexpr size_t literal_codes = 286, distance_codes = 30, length_codes = 19;
constexpr int end_of_block = 256;

// Where each match length's code starts, and its extra bits (RFC 1951, 3.2.5).
constexpr std::array<uint16_t, 29> length_base{3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                               15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                               67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> length_extra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                               2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// The order the code lengths' own code lengths are sent in.
constexpr std::array<uint8_t, length_codes> length_order{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                         11, 4,  12, 3, 13, 2, 14, 1, 15};

// The code of a match of `length` (3 to 258), from 0 for 257.
size_t length_code(int length) {
    return static_cast<size_t>(std::upper_bound(length_base.begin(), length_base.end(), length) -
                               length_base.begin() - 1);
}

// Huffman code lengths for symbols of these frequencies, none longer than `limit`: the usual
// tree, its frequencies halved until it is shallow enough. At least two symbols get a code,
// so that the code is complete.
std::vector<uint8_t> code_lengths(std::vector<uint64_t> frequencies, int limit) {
    if (std::count_if(frequencies.begin(), frequencies.end(), [](uint64_t f) { return f > 0; }) <
        2) {
        frequencies[0] = std::max<uint64_t>(frequencies[0], 1);
        frequencies[1] = std::max<uint64_t>(frequencies[1], 1);
    }
    for (;;) {
        using Node = std::pair<uint64_t, size_t>;  // weight, node
        std::priority_queue<Node, std::vector<Node>, std::greater<>> queue;
        std::vector<size_t> symbol_of, parent;  // leaves first, then the nodes joining them
        for (size_t s = 0; s < frequencies.size(); ++s) {
            if (frequencies[s] == 0) continue;
            queue.emplace(frequencies[s], parent.size());
            symbol_of.push_back(s);
            parent.push_back(0);
        }
        while (queue.size() > 1) {
            const Node a = queue.top();
            queue.pop();
            const Node b = queue.top();
            queue.pop();
            parent[a.second] = parent[b.second] = parent.size();
            queue.emplace(a.first + b.first, parent.size());
            parent.push_back(0);
        }
        // A node's parent comes after it: depths from the root down.
        std::vector<int> depth(parent.size(), 0);
        for (size_t n = parent.size() - 1; n-- > 0;) depth[n] = depth[parent[n]] + 1;
        if (*std::max_element(depth.begin(), depth.end()) <= limit) {
            std::vector<uint8_t> lengths(frequencies.size(), 0);
            for (size_t leaf = 0; leaf < symbol_of.size(); ++leaf) {
                lengths[symbol_of[leaf]] = static_cast<uint8_t>(depth[leaf]);
            }
            return lengths;
        }
        for (uint64_t& f : frequencies) f = f == 0 ? 0 : (f + 1) / 2;
    }
}

// The canonical codes of those lengths, bits reversed: deflate sends a code from its top bit
// but packs bits from the lowest.
std::vector<uint16_t> codes_of(const std::vector<uint8_t>& lengths) {
    std::array<uint16_t, 16> count{}, next{};
    for (uint8_t length : lengths) ++count[length];
    count[0] = 0;
    for (size_t bits = 1; bits < next.size(); ++bits) {
        next[bits] = static_cast<uint16_t>((next[bits - 1] + count[bits - 1]) << 1);
    }
    std::vector<uint16_t> codes(lengths.size(), 0);
    for (size_t s = 0; s < lengths.size(); ++s) {
        if (lengths[s] == 0) continue;
        const uint16_t code = next[lengths[s]]++;
        uint16_t reversed = 0;
        for (int bit = 0; bit < lengths[s]; ++bit) {
            reversed =
                static_cast<uint16_t>(reversed | ((code >> bit) & 1) << (lengths[s] - 1 - bit));
        }
        codes[s] = reversed;
    }
    return codes;
}

struct Bits {
    std::string out;
    uint64_t pending = 0;
    int count = 0;

    void put(uint32_t value, int bits) {
        pending |= static_cast<uint64_t>(value) << count;
        count += bits;
        while (count >= 8) {
            out += static_cast<char>(pending & 0xFF);
            pending >>= 8;
            count -= 8;
        }
    }
    void flush() {
        if (count > 0) put(0, 8 - count);
    }
};

// A Huffman code: each symbol's length and code.
struct Code {
    std::vector<uint8_t> lengths;
    std::vector<uint16_t> codes;

    Code(const std::vector<uint64_t>& frequencies, int limit)
        : Code(code_lengths(frequencies, limit)) {}
    explicit Code(std::vector<uint8_t> lengths_of)
        : lengths(std::move(lengths_of)), codes(codes_of(lengths)) {}
    void put(Bits& bits, size_t symbol) const { bits.put(codes[symbol], lengths[symbol]); }
};

// The codes deflate defines for a block without codes of its own (RFC 1951, 3.2.6).
Code fixed_literals() {
    std::vector<uint8_t> lengths(288, 8);
    std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
    std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
    return Code(lengths);
}

// The code lengths of both codes as sent: runs of zeros and repeats shortened (16, 17, 18),
// each as its symbol and the value of its extra bits.
std::vector<std::pair<uint8_t, uint8_t>> length_symbols(const std::vector<uint8_t>& lengths) {
    std::vector<std::pair<uint8_t, uint8_t>> symbols;
    for (size_t i = 0; i < lengths.size();) {
        const uint8_t length = lengths[i];
        size_t run = 1;
        while (i + run < lengths.size() && lengths[i + run] == length) ++run;
        i += run;
        if (length == 0) {
            for (; run >= 11; run -= std::min<size_t>(run, 138)) {
                symbols.emplace_back(18, static_cast<uint8_t>(std::min<size_t>(run, 138) - 11));
            }
            for (; run >= 3; run -= std::min<size_t>(run, 10)) {
                symbols.emplace_back(17, static_cast<uint8_t>(std::min<size_t>(run, 10) - 3));
            }
        } else {
            symbols.emplace_back(length, 0);
            --run;
            for (; run >= 3; run -= std::min<size_t>(run, 6)) {
                symbols.emplace_back(16, static_cast<uint8_t>(std::min<size_t>(run, 6) - 3));
            }
        }
        for (; run > 0; --run) symbols.emplace_back(length, 0);
    }
    return symbols;
}

// The matches and literals, each match of the byte before, and the end of the block.
void put_tokens(Bits& bits, const std::vector<uint16_t>& tokens, const Code& literals,
                const Code& distance) {
    for (const uint16_t token : tokens) {
        if (token < 256) {
            literals.put(bits, token);
            continue;
        }
        const int length = token - 256;
        const size_t code = length_code(length);
        literals.put(bits, 257 + code);
        bits.put(static_cast<uint32_t>(length - length_base[code]), length_extra[code]);
        distance.put(bits, 0);
    }
    literals.put(bits, end_of_block);
}

// The start of a block with codes of its own: how many of each, and their lengths, themselves
// sent in a code.
void put_codes(Bits& bits, const Code& literals, const Code& distance) {
    std::vector<uint8_t> lengths = literals.lengths;
    while (lengths.size() > 257 && lengths.back() == 0) lengths.pop_back();
    const size_t literal_count = lengths.size();
    lengths.insert(lengths.end(), distance.lengths.begin(), distance.lengths.end());
    while (lengths.size() > literal_count + 1 && lengths.back() == 0) lengths.pop_back();
    const size_t distance_count = lengths.size() - literal_count;
    const auto sent_lengths = length_symbols(lengths);
    std::vector<uint64_t> length_frequencies(length_codes, 0);
    for (const auto& [symbol, extra] : sent_lengths) ++length_frequencies[symbol];
    const Code length_code_of(length_frequencies, 7);
    size_t order_count = length_codes;
    while (order_count > 4 && length_code_of.lengths[length_order[order_count - 1]] == 0) {
        --order_count;
    }
    bits.put(static_cast<uint32_t>(literal_count - 257), 5);
    bits.put(static_cast<uint32_t>(distance_count - 1), 5);
    bits.put(static_cast<uint32_t>(order_count - 4), 4);
    for (size_t i = 0; i < order_count; ++i) bits.put(length_code_of.lengths[length_order[i]], 3);
    for (const auto& [symbol, extra] : sent_lengths) {
        length_code_of.put(bits, symbol);
        if (symbol >= 16) bits.put(extra, symbol == 16 ? 2 : symbol == 17 ? 3 : 7);
    }
}

}  // namespace

void RunDeflate::add(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count;) {
        if (bytes[i] == last_) {
            size_t length = 1;
            while (i + length < count && bytes[i + length] == last_) ++length;
            run(length);
            i += length;
        } else {
            literal(bytes[i++]);
        }
    }
    // The checksum from zlib, in pieces it cannot overflow on.
    const uLong adler =
        adler32(static_cast<uLong>(adler_b_) << 16 | adler_a_, bytes, static_cast<uInt>(count));
    adler_a_ = static_cast<uint32_t>(adler & 0xFFFF);
    adler_b_ = static_cast<uint32_t>(adler >> 16);
}

void RunDeflate::add_zeros(size_t count) {
    if (count == 0) return;
    // Zeros leave the sum of the bytes as it is and add it to the second sum once each.
    adler_b_ = static_cast<uint32_t>(
        (adler_b_ + static_cast<uint64_t>(count % adler_base) * adler_a_) % adler_base);
    if (last_ != 0) {
        literal(0);
        --count;
    }
    run(count);
}

void RunDeflate::literal(uint8_t byte) {
    tokens_.push_back(byte);
    last_ = byte;
}

void RunDeflate::run(size_t count) {
    for (; count >= 3; count -= std::min<size_t>(count, 258)) {
        tokens_.push_back(static_cast<uint16_t>(256 + std::min<size_t>(count, 258)));
    }
    for (; count > 0; --count) tokens_.push_back(static_cast<uint16_t>(last_));
}

std::string RunDeflate::finish() {
    std::vector<uint64_t> frequencies(literal_codes, 0), distances(distance_codes, 0);
    for (const uint16_t token : tokens_) {
        ++frequencies[token < 256 ? token : 257 + length_code(token - 256)];
    }
    frequencies[end_of_block] = 1;
    distances[0] = 1;  // every match is of the byte before
    // The block with codes of its own, and where that is smaller (a few bytes, whose table of
    // codes would cost more than they save) with the codes deflate defines.
    Bits own;
    own.put(1, 1);  // the last block
    own.put(2, 2);  // with codes of its own
    const Code literals(frequencies, 15), distance(distances, 15);
    put_codes(own, literals, distance);
    put_tokens(own, tokens_, literals, distance);
    Bits fixed;
    if (tokens_.size() < 4096) {
        fixed.put(1, 1);
        fixed.put(1, 2);  // with the fixed codes
        put_tokens(fixed, tokens_, fixed_literals(), Code(std::vector<uint8_t>(30, 5)));
    }
    Bits& block = !fixed.out.empty() && fixed.out.size() < own.out.size() ? fixed : own;
    block.flush();
    std::string out = "\x78\x01" + block.out;
    const uint32_t adler = adler_b_ << 16 | adler_a_;
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(adler >> shift);
    *this = RunDeflate{};
    return out;
}

}  // namespace host
