// DOSVGA_SHOT and DOSVGA_RECORD as files: pipes, full disks, links, permissions, long names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

#include "tests/probe/probe_path.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/window_e2e_tools.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::file_contents;
using testsupport::Process;
using testsupport::run_program;
using testsupport::temp_path;

// Complete files: a GIF ends with its trailer, a PNG with its IEND chunk.
bool complete_gif(const std::string& data) {
    return data.rfind("GIF89a", 0) == 0 && data.size() > 6 && data.back() == ';';
}
bool complete_png(const std::string& data) {
    static const std::string iend("IEND\xae\x42\x60\x82", 8);
    return data.rfind("\x89PNG", 0) == 0 && data.size() > iend.size() &&
           data.compare(data.size() - iend.size(), iend.size(), iend) == 0;
}

// Every name in `dir` with its size and hash (a link: where it points).
std::map<std::string, std::string> listing(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        const std::string data = entry.is_symlink() ? "" : file_contents(entry.path().string());
        files[name] = entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string()
                                         : std::to_string(data.size()) + " bytes, hash " +
                                               std::to_string(std::hash<std::string>{}(data));
    }
    return files;
}

bool one_line(const std::string& text) {
    return !text.empty() && text.find('\n') == text.size() - 1;
}

struct PipeCase {
    const char* variable;
    const char* label;  // how the message names the file
    bool (*complete)(const std::string&);
};

// A pipe without a reader holds nothing up: the run ends and the host is shut down (the
// console output is out) before the pipe is waited for; then a reader gets the whole file, or
// Ctrl+C ends the wait with the status of an interrupt.
TEST(OutputFiles, APipeIsWrittenAfterTheRunAndItsWaitEndsAtASignal) {
    for (const PipeCase& c : {PipeCase{"DOSVGA_SHOT", "", complete_png},
                              PipeCase{"DOSVGA_RECORD", "recording ", complete_gif}}) {
        for (const bool reader_comes : {true, false}) {
            SCOPED_TRACE(std::string(c.variable) + (reader_comes ? " read" : " interrupted"));
            const std::string fifo = temp_path(reader_comes ? "read-fifo" : "unread-fifo");
            ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
            Process probe(probe_path("probe_mode13"), {{c.variable, fifo}});
            ASSERT_TRUE(probe.await_output("probe\r\n", std::chrono::seconds(60)));
            if (reader_comes) {
                EXPECT_TRUE(c.complete(file_contents(fifo)));
                const auto result = probe.wait(std::chrono::seconds(60));
                EXPECT_EQ(result.exit_code, 7);
                EXPECT_EQ(result.err, "");
            } else {
                kill(probe.pid(), SIGINT);
                const auto result = probe.wait(std::chrono::seconds(60));
                EXPECT_EQ(result.exit_code, 130);
                EXPECT_EQ(result.err, "probe_mode13: cannot write " + std::string(c.label) + fifo +
                                          ": interrupted while waiting for a reader\n");
            }
            EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
        }
    }
}

// Whether the program holds a temporary file without a name (where a pipe's contents gather).
bool holds_a_spool(pid_t pid) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code error;
    for (const auto& fd : fs::directory_iterator(fds, error)) {
        const std::string target = fs::read_symlink(fd.path(), error).string();
        if (target.find("/#") != std::string::npos && target.ends_with(" (deleted)")) return true;
    }
    return false;
}

// All a pipe's reader gets until its writer closes it, or none has come for `limit`.
std::string read_pipe(const std::string& fifo, std::chrono::seconds limit) {
    const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    std::string data;
    bool written = false;  // a writer has come (and Linux reports its going as a hang-up)
    for (const auto until = std::chrono::steady_clock::now() + limit;
         fd >= 0 && std::chrono::steady_clock::now() < until;) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        char buffer[65536];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) data.append(buffer, static_cast<size_t>(got));
        written |= got > 0 || (ready.revents & POLLHUP) != 0;
        if (got == 0 && written) break;
    }
    if (fd >= 0) close(fd);
    return data;
}

// The pipe named at the start gets the recording, even where its name has been given to a link
// to another file or to a plain file by the end; what has the name is never written.
TEST(OutputFiles, APipeWhoseNameIsTakenDuringTheRunGetsTheRecordingAlone) {
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "a link to another file" : "a plain file");
        const std::string dir = temp_path(link ? "swapped-link" : "swapped-file");
        fs::create_directories(dir);
        const std::string fifo = dir + "/recording", moved = dir + "/pipe",
                          victim = dir + "/victim.txt", kept(5000, 'v');
        std::ofstream(victim) << kept;
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        Process firead(testsupport::installed_path("firead"),
                       {{"DOSVGA_KEYS", "5:01"}, {"DOSVGA_RECORD", fifo}});
        // Started: the pipe's contents are gathered.
        ASSERT_TRUE(e2e::await([&] { return holds_a_spool(firead.pid()); }));
        fs::rename(fifo, moved);
        if (link) {
            fs::create_symlink("victim.txt", fifo);
        } else {
            std::ofstream(fifo) << kept;
        }
        EXPECT_TRUE(complete_gif(read_pipe(moved, std::chrono::seconds(20))));
        const auto result = firead.wait(std::chrono::seconds(60));
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(file_contents(victim) == kept) << "the link's file was written";
        EXPECT_TRUE(file_contents(fifo) == kept) << "what took the name was written";
    }
}

// A file size limit makes every write past it fail as a full disk does.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &before_);
        const rlimit limit{bytes, before_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Ignored, the signal is ignored by the programs started too: they see the error.
        previous_ = signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before_);
        signal(SIGXFSZ, previous_);
    }

  private:
    rlimit before_{};
    sighandler_t previous_;
};

struct FullDiskCase {
    const char* variable;
    const char* label;
    int exit_code;  // a recording fails while the program runs, a shot after it
};

// The file a run could not complete is reported once, with the system's reason, and the good
// one from before is kept byte for byte, also where a link leads to it; nothing else is left in
// the directory.
TEST(OutputFiles, AFullDiskKeepsTheEarlierFileAndIsReportedOnce) {
    for (const FullDiskCase& c :
         {FullDiskCase{"DOSVGA_RECORD", "recording ", 1}, FullDiskCase{"DOSVGA_SHOT", "", 0}}) {
        SCOPED_TRACE(c.variable);
        const std::string dir = temp_path(c.variable);
        fs::create_directories(dir);
        const std::string target = dir + "/good", link = dir + "/link";
        fs::create_symlink("good", link);
        ASSERT_EQ(run_program("firead", {{"DOSVGA_KEYS", "5:01"}, {c.variable, target}}).exit_code,
                  0);
        const auto before = listing(dir);
        ASSERT_GT(fs::file_size(target), 512U);
        for (const std::string& path : {target, link}) {
            const FileSizeLimit limit(512);
            const auto result =
                run_program("firead", {{"DOSVGA_KEYS", "200:01"}, {c.variable, path}});
            EXPECT_EQ(result.exit_code, c.exit_code) << path;
            // The limit's own error: a full disk's would be "No space left on device".
            EXPECT_EQ(result.err,
                      "firead: cannot write " + std::string(c.label) + path + ": File too large\n");
        }
        EXPECT_EQ(listing(dir), before);
    }
}

// Whether the process `pid` has a file in `dir` open, named or not.
bool has_open_file_in(pid_t pid, const std::string& dir) {
    const std::string prefix = fs::canonical(dir).string() + "/";
    std::error_code error;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        if (fs::read_symlink(fd.path(), error).string().rfind(prefix, 0) == 0) return true;
    }
    return false;
}

// The first of /dev/shm and /tmp that is a tmpfs, empty where neither is.
std::string some_tmpfs() {
    for (const char* dir : {"/dev/shm", "/tmp"}) {
        struct statfs system {};
        if (statfs(dir, &system) == 0 && system.f_type == TMPFS_MAGIC) return dir;
    }
    return "";
}

// A run killed while it records leaves nothing beside the files it writes, on the disk the
// tests run on and on a tmpfs: the recording has no name until it is complete.
TEST(OutputFiles, AKilledRunLeavesNothingBehind) {
    const std::string tmpfs = some_tmpfs();
    ASSERT_NE(tmpfs, "") << "no tmpfs at /dev/shm or /tmp";
    std::string in_tmpfs = tmpfs + "/dosvga-killed-XXXXXX";
    ASSERT_NE(mkdtemp(in_tmpfs.data()), nullptr);
    const std::string on_disk = temp_path("killed");
    fs::create_directories(on_disk);
    for (const std::string& dir : {on_disk, in_tmpfs}) {
        SCOPED_TRACE(dir);
        std::ofstream(dir + "/run.gif") << "earlier";
        const auto before = listing(dir);
        Process firead(testsupport::installed_path("firead"),
                       {{"DOSVGA_RECORD", dir + "/run.gif"}, {"DOSVGA_SHOT", dir + "/new.png"}});
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!has_open_file_in(firead.pid(), dir) && std::chrono::steady_clock::now() < limit) {
            usleep(1000);
        }
        kill(firead.pid(), SIGKILL);
        EXPECT_EQ(firead.wait(std::chrono::seconds(60)).term_signal, SIGKILL);
        EXPECT_EQ(listing(dir), before);
    }
    fs::remove_all(in_tmpfs);
}

TEST(OutputFiles, RewritingKeepsTheFilesPermissionsAndReplacesNoLink) {
    const std::string shot = temp_path("private.png"), recording = temp_path("private.gif");
    const std::string link = temp_path("link.png"), linked = temp_path("linked.png");
    for (const std::string& path : {shot, recording, linked}) std::ofstream(path) << "old";
    fs::create_symlink(linked, link);
    fs::permissions(shot, fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(recording, fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(linked, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    for (const std::string& path : {shot, link}) {
        const auto result = run_program(
            "firead",
            {{"DOSVGA_KEYS", "5:01"}, {"DOSVGA_SHOT", path}, {"DOSVGA_RECORD", recording}});
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.err, "");
    }
    EXPECT_TRUE(complete_png(file_contents(shot)));
    EXPECT_TRUE(complete_png(file_contents(linked)));
    EXPECT_TRUE(complete_gif(file_contents(recording)));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::status(shot).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(recording).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(linked).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// The longest name a directory takes (255 bytes) and the longest path (4,095 bytes).
TEST(OutputFiles, TheLongestNamesAndPathsWork) {
    const std::string dir = temp_path("long");
    fs::create_directories(dir);
    std::string deep = dir;
    while (4095 - deep.size() - 1 > 255) {
        deep += "/" + std::string(200, 'd');
        fs::create_directories(deep);
    }
    const size_t leaf = 4095 - deep.size() - 1;
    const struct {
        std::string shot, recording;
    } cases[] = {
        {dir + "/" + std::string(251, 's') + ".png", dir + "/" + std::string(251, 'r') + ".gif"},
        {deep + "/" + std::string(leaf - 4, 's') + ".png",
         deep + "/" + std::string(leaf - 4, 'r') + ".gif"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.shot.size() == 4095 || fs::path(c.shot).filename().string().size() == 255);
        const auto result = run_program(
            "firead",
            {{"DOSVGA_KEYS", "5:01"}, {"DOSVGA_SHOT", c.shot}, {"DOSVGA_RECORD", c.recording}});
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(complete_png(file_contents(c.shot))) << c.shot.size();
        EXPECT_TRUE(complete_gif(file_contents(c.recording))) << c.recording.size();
    }
}

struct Hostile {
    const char* what;
    testsupport::Environment env;  // paths: "@/" stands for the scratch directory
    int exit_code;
    const char* shown;  // a part of the message
};

// Malformed settings and hostile output paths: each run says what it refuses in one line of
// plain text, prints nothing else, and creates, replaces or damages no file.
TEST(OutputFiles, HostileSettingsAndPathsAreRefusedInOneLineAndChangeNothing) {
    const std::string dir = temp_path("scratch");
    fs::create_directories(dir);
    ASSERT_EQ(run_program("firead", {{"DOSVGA_KEYS", "3:01"},
                                     {"DOSVGA_SHOT", dir + "/good.png"},
                                     {"DOSVGA_RECORD", dir + "/good.gif"}})
                  .exit_code,
              0);
    fs::create_symlink("good.gif", dir + "/to-good.gif");
    fs::create_symlink("loop", dir + "/loop");
    const auto before = listing(dir);
    std::string too_long = "@";
    while (too_long.size() < 4200) too_long += "/a";
    const Hostile cases[] = {
        {"host", {{"DOSVGA_HOST", "\x1b[2J"}}, 2, "unknown host \"\\x1b[2J\""},
        {"key", {{"DOSVGA_KEYS", "1:01\r"}}, 2, "entry 1 \"1:01\\r\""},
        {"long keys", {{"DOSVGA_KEYS", std::string(100000, '7')}}, 2, "... (100000 bytes)"},
        {"keys order", {{"DOSVGA_KEYS", "5:01,3:81"}}, 2, "does not come after read 5"},
        {"speed", {{"DOSVGA_SPEED", "-1"}, {"DOSVGA_RECORD", "@/new.gif"}}, 2, "DOSVGA_SPEED"},
        {"record dir", {{"DOSVGA_RECORD", "@"}}, 2, "Is a directory"},
        {"record format", {{"DOSVGA_RECORD", "@/x.png"}}, 2, "is not a .gif, .webp or .mp4 name"},
        {"record nowhere", {{"DOSVGA_RECORD", "@/missing/x.gif"}}, 2, "No such file"},
        {"record loop", {{"DOSVGA_RECORD", "@/loop"}}, 2, "Too many levels"},
        {"record too long", {{"DOSVGA_RECORD", too_long}}, 2, "File name too long"},
        {"record escapes",
         {{"DOSVGA_RECORD", "@/\x1b]0;title\a/x.gif"}},
         2,
         "/\\x1b]0;title\\x07/x.gif"},
        {"record turns the line",
         {{"DOSVGA_RECORD", "@/\xe2\x80\xae\xc2\x9b\x9b/x.gif"}},
         2,
         "/\\u202e\\u009b\\x9b/x.gif"},
        {"same file",
         {{"DOSVGA_SHOT", "@/good.gif"}, {"DOSVGA_RECORD", "@/good.gif"}},
         2,
         "is the file DOSVGA_RECORD writes"},
        {"same file by a link",
         {{"DOSVGA_SHOT", "@/to-good.gif"}, {"DOSVGA_RECORD", "@/good.gif"}},
         2,
         "is the file DOSVGA_RECORD writes"},
        {"same new name",
         {{"DOSVGA_SHOT", "@/new.gif"}, {"DOSVGA_RECORD", "@/../scratch/new.gif"}},
         2,
         "is the file DOSVGA_RECORD writes"},
        {"shot nowhere", {{"DOSVGA_SHOT", "@/missing/x.png"}}, 0, "No such file"},
        {"shot dir", {{"DOSVGA_SHOT", "@"}}, 0, "Is a directory"},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::Environment env{{"DOSVGA_KEYS", "3:01"}};
        size_t paths_shown = 0;  // paths are shown whole, settings cut
        for (auto [name, value] : c.env) {
            if (value.rfind("@", 0) == 0) value = dir + value.substr(1);
            paths_shown += value.rfind("/", 0) == 0 ? value.size() : 0;
            env.emplace_back(name, value);
        }
        const auto result = run_program("firead", env);
        EXPECT_EQ(result.exit_code, c.exit_code);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(one_line(result.err)) << result.err;
        EXPECT_EQ(result.err.rfind("firead: ", 0), 0U) << result.err;
        EXPECT_NE(result.err.find(c.shown), std::string::npos) << result.err;
        EXPECT_LT(result.err.size(), 200U + paths_shown) << result.err;
        for (const char byte : result.err.substr(0, result.err.size() - 1)) {
            EXPECT_TRUE(byte >= 0x20 && byte < 0x7f) << result.err;
        }
        EXPECT_EQ(listing(dir), before);
    }
    // Devices lose nothing by being written twice.
    const auto result = run_program(
        "firead",
        {{"DOSVGA_KEYS", "3:01"}, {"DOSVGA_SHOT", "/dev/null"}, {"DOSVGA_RECORD", "/dev/null"}});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
}

}  // namespace
