// Real-time pacing on a clock of the test's own: how each kind of turn moves the emulated clock,
// how long it sleeps, and where it leaves the mapping of emulated time onto the wall clock when
// the emulation leads, falls behind a little, or is stalled.
#include "host/real_time_host.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Clock = host::RealTimeHost::Clock;
using std::chrono::nanoseconds;

// A host with nothing to show and no input, whose wall clock moves only while it sleeps or
// when the test moves it.
class TestClockHost : public host::RealTimeHost {
  public:
    using RealTimeHost::emulated_time;
    using RealTimeHost::RealTimeHost;

    Clock::time_point wall = Clock::time_point{} + std::chrono::hours(1);
    Clock::duration slept{};
    bool leads = false;  // by up to a refresh, as the window does

  private:
    void take_input() override {}
    bool leads_by_a_refresh() const override { return leads; }
    void wait_for_input(Clock::time_point deadline) override { sleep_to(deadline); }
    void show(const pc::Frame&) override {}
    Clock::time_point clock_now() const override { return wall; }
    void sleep_precisely_until(Clock::time_point deadline) override { sleep_to(deadline); }
    void sleep_to(Clock::time_point deadline) {
        if (deadline <= wall) return;
        slept += deadline - wall;
        wall = deadline;
    }
};

enum class Turn { service, wait_until, idle };

struct PacingCase {
    const char* name;
    uint64_t speed;  // 0: unlimited
    Turn turn;
    double emulated_ms;  // the emulated clock when the turn comes, counted from the start
    double wall_ms;      // the wall clock then, likewise
    double until_ms;     // a retrace wait's end
    // After the turn:
    double slept_ms;
    double emulated_after_ms;  // the machine's clock
    double mapped_ms;          // the emulated time the wall clock stands for
};

uint64_t to_ns(double ms) {
    return static_cast<uint64_t>(std::llround(ms * 1e6));
}

double in_ms(uint64_t ns) {
    return static_cast<double>(ns) / 1e6;
}

TEST(RealTimePacing, LeadsStallsAndIdleTurnsMoveTheClocksAsTheyShould) {
    // The emulated clock may lead the wall clock by retrace waits and by a speed, trail it by
    // the time computing takes, and be let go of when it is more than 100 ms behind.
    const std::array<PacingCase, 12> cases{{
        {"paced lead is slept", 1000, Turn::service, 5, 2, 0, 3, 5, 5},
        {"paced lead under 200 us is not worth a sleep", 1000, Turn::service, 2.15, 2, 0, 0, 2.15,
         2},
        {"paced, a little behind: the wall clock keeps its lead", 1000, Turn::service, 50, 120, 0,
         0, 50, 120},
        {"paced, stalled: the lag is cut to 100 ms", 1000, Turn::service, 50, 1050, 0, 0, 50, 150},
        {"unlimited catches up with the wall clock", 0, Turn::service, 5, 30, 0, 0, 30, 30},
        {"unlimited, stalled: 100 ms of the stall kept", 0, Turn::service, 5, 2005, 0, 0, 105, 105},
        {"unlimited ahead: nothing to do", 0, Turn::service, 40, 30, 0, 0, 40, 30},
        {"retrace wait sleeps until its end", 0, Turn::wait_until, 5, 5, 20, 15, 5, 20},
        {"retrace wait after a stall starts from now", 0, Turn::wait_until, 5, 520, 20, 0, 5, 20},
        {"retrace wait already over after a short lag", 0, Turn::wait_until, 5, 60, 20, 0, 5, 60},
        // One refresh of the display passes per wake (text mode 03h's, 14.26806 ms), from where
        // the clock stands, also before the first refresh and once past the first period.
        {"key wait wakes after 250 ms and moves one refresh on", 0, Turn::idle, 10, 10, 0, 250,
         24.26806, 24.26806},
        {"key wait past the first period still moves one refresh on", 0, Turn::idle, 15, 15, 0, 250,
         29.26806, 29.26806},
    }};
    pc::Machine& machine = pc::the_pc();
    for (const PacingCase& c : cases) {
        SCOPED_TRACE(c.name);
        machine.reset();
        host::HostSettings settings;
        settings.speed = c.speed;
        TestClockHost host(settings);
        host.start(machine);
        const Clock::time_point start = host.wall;
        machine.advance_to(to_ns(c.emulated_ms));
        host.wall = start + nanoseconds(to_ns(c.wall_ms));
        switch (c.turn) {
            case Turn::service:
                host.service(machine.now_ns());
                break;
            case Turn::wait_until:
                host.wait_until(to_ns(c.until_ms));
                break;
            case Turn::idle:
                host.idle(machine.now_ns());
                break;
        }
        const double slept_ms = std::chrono::duration<double, std::milli>(host.slept).count();
        EXPECT_DOUBLE_EQ(slept_ms, c.slept_ms);
        EXPECT_DOUBLE_EQ(in_ms(machine.now_ns()), c.emulated_after_ms);
        EXPECT_DOUBLE_EQ(in_ms(host.emulated_time(host.wall)), c.mapped_ms);
    }
}

// A host that leads by a refresh sleeps once the lead is more than a refresh (text mode 03h's,
// 14.27 ms), not before: what it computed shows at the next refresh, which waits for its time.
TEST(RealTimePacing, AHostThatLeadsByARefreshSleepsOnlyBeyondIt) {
    pc::Machine& machine = pc::the_pc();
    for (const auto& [emulated_ms, slept_ms] : {std::pair{5.0, 0.0}, std::pair{20.0, 18.0}}) {
        machine.reset();
        host::HostSettings settings;
        settings.speed = 1000;
        TestClockHost host(settings);
        host.leads = true;
        host.start(machine);
        const Clock::time_point start = host.wall;
        machine.advance_to(to_ns(emulated_ms));
        host.wall = start + std::chrono::milliseconds(2);
        host.service(machine.now_ns());
        const double slept = std::chrono::duration<double, std::milli>(host.slept).count();
        EXPECT_DOUBLE_EQ(slept, slept_ms) << emulated_ms;
    }
}

// A host on the test's clock that notes, at each refresh it shows, the emulated time the wall
// clock stands for and the refresh's own.
class ShowingHost : public TestClockHost {
  public:
    using TestClockHost::TestClockHost;
    struct Shown {
        uint64_t wall_ns, refresh_ns;
    };
    std::vector<Shown> shown;

  private:
    void show(const pc::Frame&) override {
        shown.push_back({emulated_time(wall), pc::the_pc().now_ns()});
    }
};

// With a speed, a refresh computed ahead of the wall clock is shown at its own time, not when
// it was computed; one computed behind it is shown at once.
TEST(RealTimePacing, ARefreshComputedAheadShowsAtItsTime) {
    pc::Machine& machine = pc::the_pc();
    machine.reset();
    host::HostSettings settings;
    settings.speed = 1000;
    ShowingHost host(settings);
    host.leads = true;
    host.start(machine);
    machine.set_speed(1000);
    machine.attach(&host);
    machine.advance_to(to_ns(20));  // past the first refresh, with the wall clock at 0
    ASSERT_EQ(host.shown.size(), 1U);
    EXPECT_GT(host.shown[0].refresh_ns, 0U);
    EXPECT_EQ(host.shown[0].wall_ns, host.shown[0].refresh_ns);
    host.wall += std::chrono::milliseconds(100);  // now behind: the next is shown at once
    const uint64_t behind_ns = host.emulated_time(host.wall);
    machine.write_byte(0xB800, 0, 'A');  // a picture that differs from the one shown
    machine.advance_to(to_ns(40));
    ASSERT_EQ(host.shown.size(), 2U);
    EXPECT_LT(host.shown[1].refresh_ns, behind_ns);
    EXPECT_EQ(host.shown[1].wall_ns, behind_ns);
    machine.attach(nullptr);
}

// Runs `host` (made for speed 1000) through `refreshes` refreshes, each with a new character in
// the corner, its wall clock `ahead` of the emulated one at first and moving on by `wall_pace`
// refresh periods with each refresh (0: a burst computed at once).
void run_behind(TestClockHost& host, std::chrono::nanoseconds ahead, uint64_t refreshes,
                double wall_pace) {
    pc::Machine& machine = pc::the_pc();
    machine.reset();
    host.start(machine);
    machine.set_speed(1000);
    machine.attach(&host);
    const uint64_t period = machine.refresh_period_ns();
    host.wall += ahead;
    for (uint64_t refresh = 1; refresh <= refreshes; ++refresh) {
        machine.write_byte(0xB800, 0, static_cast<uint8_t>('A' + refresh));
        host.wall += nanoseconds(static_cast<int64_t>(wall_pace * static_cast<double>(period)));
        machine.advance_to(refresh * period + period / 2);
    }
}

// A host that cannot keep up with its speed (the wall clock moves half as fast again as the
// emulated one, and it is more than 100 ms behind) still shows each refresh that changes, at most
// one a refresh period of the wall clock.
TEST(RealTimePacing, AHostTooSlowForItsSpeedStillShowsItsRefreshes) {
    host::HostSettings settings;
    settings.speed = 1000;
    ShowingHost host(settings);
    run_behind(host, std::chrono::milliseconds(150), 10, 1.5);
    EXPECT_EQ(host.shown.size(), 10U);
    pc::the_pc().attach(nullptr);
}

// A host on the test's clock whose fourth look at its input while paused finds the key that
// resumes the run.
class PausedHost : public TestClockHost {
  public:
    using RealTimeHost::take_request;
    using TestClockHost::TestClockHost;

    int looks = 0;

  private:
    void take_input() override {
        if (paused() && ++looks == 4) take_request(host::SpeedRequest::pause_or_resume);
    }
};

TEST(RealTimePacing, APausedRunSleepsUntilResumedAndThePauseIsNoEmulatedTime) {
    pc::Machine& machine = pc::the_pc();
    for (const uint64_t speed : {uint64_t{0}, uint64_t{200}}) {
        SCOPED_TRACE(speed);
        machine.reset();
        host::HostSettings settings;
        settings.speed = speed;
        PausedHost host(settings);
        host.start(machine);
        const Clock::time_point start = host.wall;
        machine.advance_to(to_ns(10));
        host.wall = start + nanoseconds(to_ns(10));
        host.take_request(host::SpeedRequest::pause_or_resume);
        host.service(machine.now_ns());
        // The turn's own look, then three waits for input of a quarter of a second each, and
        // nothing computed meanwhile.
        EXPECT_EQ(host.looks, 4);
        EXPECT_EQ(host.slept, std::chrono::milliseconds(750));
        EXPECT_DOUBLE_EQ(in_ms(machine.now_ns()), 10);
        // The paused stretch is taken out of the mapping: the wall clock stands where it did.
        EXPECT_DOUBLE_EQ(in_ms(host.emulated_time(host.wall)), 10);
    }
}

// Far behind the wall clock, a burst of refreshes computed at once shows only its first; a pause
// that comes then shows the latest, which is the machine's picture while it stands still.
TEST(RealTimePacing, APauseShowsTheLatestRefreshWhereRefreshesWereSkipped) {
    class PausedShowingHost : public PausedHost {
      public:
        using PausedHost::PausedHost;
        std::vector<std::string> shown_corners;  // the first character cell's pixels

      private:
        void show(const pc::Frame& frame) override {
            std::string corner;
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 8; ++x) corner += static_cast<char>(frame.at(x, y));
            }
            shown_corners.push_back(corner);
        }
    };
    host::HostSettings settings;
    settings.speed = 1000;
    PausedShowingHost host(settings);
    run_behind(host, std::chrono::seconds(1), 5, 0);
    ASSERT_EQ(host.shown_corners.size(), 1U);
    host.take_request(host::SpeedRequest::pause_or_resume);
    host.service(pc::the_pc().now_ns());
    ASSERT_EQ(host.shown_corners.size(), 2U);
    EXPECT_NE(host.shown_corners[1], host.shown_corners[0]);
    pc::the_pc().attach(nullptr);
}

}  // namespace
