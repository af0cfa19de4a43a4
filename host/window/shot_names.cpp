/*
 * Numbers screenshots by what a directory already holds. A scan parses each file name and yields
 * one more than the highest number found, and that number is only a starting point: naming a
 * finished file counts upward from it until a commit succeeds. A name taken since the scan
 * therefore costs another try.
 */
#include "host/window/shot_names.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

namespace host {
namespace {

constexpr const char* prefix = "dosvga-";
constexpr const char* suffix = ".png";
// Longer numbers could overflow; no run takes that many shots.
constexpr size_t max_digits = 18;

// The number of a name like dosvga-042.png, 0 for any other name.
unsigned long shot_number(const std::string& name) {
    const std::string head = prefix;
    const std::string tail = suffix;
    // The length test comes first: it keeps the subtraction below from wrapping and demands at
    // least one character between prefix and suffix. "dosvga-.png" is 11 characters, exactly 7 +
    // 4, and gives 0.
    if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0) {
        return 0;
    }
    const std::string digits = name.substr(head.size(), name.size() - head.size() - tail.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > max_digits) {
        return 0;
    }
    return std::stoul(digits);
}

}  // namespace

unsigned long next_shot_number(const std::filesystem::path& directory) {
    unsigned long highest = 0;
    std::error_code error;
    // With the error code passed in, a directory that cannot be opened gives an empty range, so
    // the result is 1.
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        highest = std::max(highest, shot_number(entry.path().filename().string()));
    }
    return highest + 1;
}

std::string shot_name(unsigned long number) {
    char name[40];
    std::snprintf(name, sizeof name, "%s%03lu%s", prefix, number, suffix);
    return name;
}

std::string name_new_shot(OutputFile& file, unsigned long first) {
    for (unsigned long number = first;; ++number) {
        std::string name = shot_name(number);
        if (file.commit_new(name)) return name;
    }
}

}  // namespace host
