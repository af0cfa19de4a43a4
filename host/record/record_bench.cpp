// record_bench BIN [SECONDS]: what a recording costs, GIF beside WebP. Each sample runs
// headless from BIN (the installed programs) without a recording, then recording a GIF, then
// a WebP, and reports the file's size, its frames, the emulated time it lasts, the CPU time
// the recording added, per frame written and per refresh, and the run's peak memory. The samples:
// SECONDS (default 60) of firead, sinetrail at 300 operations per ms to its 30,000th key read, and
// mandala at 250 to its end.
#include <fcntl.h>
#include <gif_lib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Sample {
    std::string program;
    std::vector<std::string> settings;  // NAME=VALUE
    double refresh_ms;                  // the program's refresh period
};

struct Cost {
    double cpu_seconds = 0;  // user and system
    long peak_kb = 0;        // resident
};

// What one run of `program` with `settings` added costs.
Cost run_cost(const std::string& bin, const Sample& sample, const std::string& record) {
    std::vector<std::string> env_strings = {"DOSVGA_HOST=headless"};
    for (const std::string& setting : sample.settings) env_strings.push_back(setting);
    if (!record.empty()) env_strings.push_back("DOSVGA_RECORD=" + record);
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string(*e).rfind("DOSVGA_", 0) != 0) env.push_back(*e);
    }
    for (std::string& s : env_strings) env.push_back(s.data());
    env.push_back(nullptr);
    std::string path = bin + "/" + sample.program;
    char* argv[] = {path.data(), nullptr};
    // A child of its own memory (fork, not spawn): a child sharing this process's memory until
    // exec would count this process's peak as its own.
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 1);
        execve(path.c_str(), argv, env.data());
        _exit(127);
    }
    if (pid < 0) {
        std::fprintf(stderr, "record_bench: cannot run %s\n", path.c_str());
        std::exit(2);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss};
}

struct Frames {
    int count = 0;
    double total_ms = 0;
};

Frames gif_frames(const std::string& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    Frames frames;
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK) return frames;
    frames.count = gif->ImageCount;
    for (int i = 0; i < gif->ImageCount; ++i) {
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif, i, &control);
        frames.total_ms += 10.0 * control.DelayTime;
    }
    DGifCloseFile(gif, &error);
    return frames;
}

Frames webp_frames(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const WebPData data{bytes.data(), bytes.size()};
    Frames frames;
    WebPDemuxer* demux = WebPDemux(&data);
    if (demux == nullptr) return frames;
    frames.count = static_cast<int>(WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT));
    WebPIterator frame;
    if (WebPDemuxGetFrame(demux, 1, &frame)) {
        do {
            frames.total_ms += frame.duration;
        } while (WebPDemuxNextFrame(&frame));
        WebPDemuxReleaseIterator(&frame);
    }
    WebPDemuxDelete(demux);
    return frames;
}

// `count()` run in a child of its own, so that the memory it takes (a GIF read whole) never
// counts towards this process's peak, which the runs it starts would inherit.
template <typename Count>
Frames counted_apart(Count count) {
    int channel[2];
    if (pipe(channel) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        const Frames frames = count();
        _exit(write(channel[1], &frames, sizeof frames) == sizeof frames ? 0 : 1);
    }
    close(channel[1]);
    Frames frames;
    if (pid < 0 || read(channel[0], &frames, sizeof frames) != sizeof frames) frames = {};
    close(channel[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return frames;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: record_bench BIN [SECONDS]\n");
        return 2;
    }
    const std::string bin = argv[1];
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;
    // The fire reads the key port once per refresh, 70 times an emulated second.
    const std::vector<Sample> samples = {
        {"firead", {"DOSVGA_KEYS=" + std::to_string(seconds * 70 + 1) + ":01"}, 14.268},
        {"sinetrail", {"DOSVGA_SPEED=300", "DOSVGA_KEYS=30000:01"}, 16.683},
        {"mandala", {"DOSVGA_SPEED=250"}, 14.268},
    };
    const std::string scratch =
        std::filesystem::temp_directory_path() / ("record_bench." + std::to_string(getpid()));
    std::printf("%-10s %-5s %12s %8s %10s %10s %14s %14s %10s\n", "program", "kind", "bytes",
                "frames", "lasts s", "cpu s", "us per frame", "us per refresh", "peak KB");
    for (const Sample& sample : samples) {
        const Cost plain = run_cost(bin, sample, "");
        std::printf("%-10s %-5s %12s %8s %10s %10.2f %14s %14s %10ld\n", sample.program.c_str(),
                    "none", "-", "-", "-", plain.cpu_seconds, "-", "-", plain.peak_kb);
        for (const std::string kind : {"gif", "webp"}) {
            const std::string path = scratch + "." + kind;
            const Cost cost = run_cost(bin, sample, path);
            const Frames frames =
                counted_apart([&] { return kind == "gif" ? gif_frames(path) : webp_frames(path); });
            const double added_us = (cost.cpu_seconds - plain.cpu_seconds) * 1e6;
            const double refreshes = frames.total_ms / sample.refresh_ms;
            std::printf("%-10s %-5s %12ju %8d %10.2f %10.2f %14.0f %14.0f %10ld\n",
                        sample.program.c_str(), kind.c_str(),
                        static_cast<uintmax_t>(std::filesystem::file_size(path)), frames.count,
                        frames.total_ms / 1000, cost.cpu_seconds,
                        added_us / std::max(frames.count, 1), added_us / std::max(refreshes, 1.0),
                        cost.peak_kb);
            std::filesystem::remove(path);
        }
    }
    return 0;
}
