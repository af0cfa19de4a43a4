// The programs' manual pages and the README say what docs/usage/ says: the pages render cleanly
// with man, and the README's program sections and table of settings match it word for word.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/harness.hpp"

namespace {

const char* const programs[] = {"firead", "sineplot", "sinetrail", "mandala", "xyshade"};

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Runs of blanks and line ends as one space, none at the ends.
std::string words_of(const std::string& text) {
    std::istringstream in(text);
    std::string words;
    for (std::string word; in >> word;) words += (words.empty() ? "" : " ") + word;
    return words;
}

// The first paragraph under "### <program>" in the README.
std::string readme_section(const std::string& readme, const std::string& program) {
    const std::string heading = "\n### " + program + "\n\n";
    const size_t start = readme.find(heading);
    if (start == std::string::npos) return "(no section " + program + ")";
    const size_t text = start + heading.size();
    return words_of(readme.substr(text, readme.find("\n\n", text) - text));
}

// The rows of two tables that the other lacks, each with where it is: empty when they agree.
std::string differing_rows(const std::set<std::string>& rows, const std::string& where,
                           const std::set<std::string>& other_rows, const std::string& other) {
    std::string differing;
    for (const std::string& row : rows) {
        if (other_rows.count(row) == 0) differing += "\n" + where + " only: " + row;
    }
    for (const std::string& row : other_rows) {
        if (rows.count(row) == 0) differing += "\n" + other + " only: " + row;
    }
    return differing;
}

TEST(UsageDocs, ManualPagesRenderWithoutWarnings) {
    for (const std::string program : programs) {
        const std::string page = DOSVGA_STAGE_MAN1 "/" + program + ".1";
        // A locale that the machine lacks would make man warn about that instead.
        const auto result =
            testsupport::run_executable("/usr/bin/man", {{"MANWIDTH", "80"}, {"LC_ALL", "C.UTF-8"}},
                                        {"--warnings=all", "-l", page});
        EXPECT_EQ(result.exit_code, 0) << page;
        EXPECT_EQ(result.err, "") << page;
        for (const std::string heading : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS",
                                          "ENVIRONMENT", "KEYS", "EXIT STATUS", "SEE ALSO"}) {
            EXPECT_NE(result.out.find("\n" + heading + "\n"), std::string::npos)
                << page << ": no " << heading;
        }
        EXPECT_NE(result.out.find("\n       " + program + " - "), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("DOSVGA_SPEED"), std::string::npos) << page;
        for (const std::string key : {"Ctrl+F11", "Ctrl+F12", "Pause", "Ctrl+F10"}) {
            EXPECT_NE(result.out.find("\n       " + key), std::string::npos) << page << ": " << key;
        }
    }
}

// <usage>/<program>.readme.txt: the description on its first line, then the table's rows. The
// table is the same for every program: the README's is held against the first program's, and
// each program's against the first's, so that a row that differs is named once.
TEST(UsageDocs, ReadmeSaysWhatTheUsageFilesSay) {
    const std::string readme = read_text(DOSVGA_README);
    std::set<std::string> readme_rows;
    for (const std::string& line : lines_of(readme)) {
        if (line.rfind("| `DOSVGA_", 0) == 0) readme_rows.insert(line);
    }
    std::set<std::string> first_rows;
    for (const std::string program : programs) {
        const std::vector<std::string> usage =
            lines_of(read_text(DOSVGA_USAGE_OUT "/" + program + ".readme.txt"));
        ASSERT_FALSE(usage.empty()) << program;
        EXPECT_EQ(readme_section(readme, program), usage[0])
            << "README.md's \"" << program << "\" section differs from docs/usage/" << program
            << ".txt's description";
        const std::set<std::string> usage_rows(usage.begin() + 1, usage.end());
        if (program == programs[0]) {
            first_rows = usage_rows;
            EXPECT_EQ(differing_rows(readme_rows, "README.md", usage_rows, "docs/usage/common.txt"),
                      "")
                << "README.md's table of settings differs from docs/usage/common.txt";
        } else {
            EXPECT_EQ(differing_rows(first_rows, programs[0], usage_rows, program), "");
        }
    }
}

}  // namespace
