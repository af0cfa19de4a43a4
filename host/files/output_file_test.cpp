#include "host/files/output_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/harness.hpp"

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

void write_through(const std::string& path, const std::string& text) {
    host::OutputFile file(path, path);
    ASSERT_EQ(write(file.fd(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
    file.commit();
}

struct LinkedFiles : ::testing::Test {
    const fs::path dir = testsupport::temp_path("links");
    void SetUp() override {
        fs::create_directories(dir / "a");
        fs::create_directories(dir / "b");
    }
};

// Relative links are read from the directory they are in, one after another; the file at
// the end of the chain is replaced and every link stays.
TEST_F(LinkedFiles, AChainOfRelativeLinksLeadsToTheFileReplaced) {
    std::ofstream(dir / "b" / "shot.png") << "old";
    fs::create_symlink("../b/middle", dir / "a" / "first");
    fs::create_symlink("shot.png", dir / "b" / "middle");
    write_through((dir / "a" / "first").string(), "new");
    EXPECT_EQ(contents(dir / "b" / "shot.png"), "new");
    EXPECT_TRUE(fs::is_symlink(dir / "a" / "first"));
    EXPECT_TRUE(fs::is_symlink(dir / "b" / "middle"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "b"), fs::directory_iterator()), 2);
}

TEST_F(LinkedFiles, ALinkToNothingYetMakesItsTarget) {
    fs::create_symlink("../b/new.gif", dir / "a" / "link");
    write_through((dir / "a" / "link").string(), "made");
    EXPECT_EQ(contents(dir / "b" / "new.gif"), "made");
    EXPECT_TRUE(fs::is_symlink(dir / "a" / "link"));
}

TEST_F(LinkedFiles, AnUncommittedFileLeavesNothing) {
    std::ofstream(dir / "a" / "kept.png") << "old";
    {
        host::OutputFile file((dir / "a" / "kept.png").string(), "kept.png");
        ASSERT_EQ(write(file.fd(), "half", 4), 4);
    }
    EXPECT_EQ(contents(dir / "a" / "kept.png"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "a"), fs::directory_iterator()), 1);
}

TEST_F(LinkedFiles, SameFileThroughLinksButNotTwoDevices) {
    std::ofstream(dir / "a" / "x.gif") << "x";
    fs::create_symlink("../a/x.gif", dir / "b" / "to-x");
    fs::create_symlink("../a/new.png", dir / "b" / "to-new");
    const std::string a = (dir / "a").string(), b = (dir / "b").string();
    EXPECT_TRUE(host::same_output_file(a + "/x.gif", b + "/to-x"));
    EXPECT_TRUE(host::same_output_file(b + "/to-new", a + "/new.png"));
    EXPECT_TRUE(host::same_output_file(a + "/new.png", b + "/../a/new.png"));
    EXPECT_FALSE(host::same_output_file(a + "/x.gif", a + "/new.png"));
    EXPECT_FALSE(host::same_output_file(a + "/new.png", b + "/new.png"));
    EXPECT_FALSE(host::same_output_file("/dev/null", "/dev/null"));
}

}  // namespace
