// Cells keep thin lines: in a tmux pane, a half cell whose part of the picture holds a lit
// pixel is drawn lit, for the plots made of one-pixel points and lines.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "tests/support/tmux_session.hpp"
#include "tests/support/window_e2e_tools.hpp"

namespace {

using e2e::Tmux;

struct Pane {
    int columns, rows;
};

// Of the half cells whose part of `picture` holds a lit pixel, how many `cells` draws lit;
// the parts are laid out as the terminal host fits a picture, equal steps across and down
// (of at least a pixel in these panes).
std::pair<int, int> lit_half_cells(const testsupport::Picture& picture,
                                   const termscreen::Screen& cells, Pane pane) {
    const double step = std::max(static_cast<double>(picture.width) / pane.columns,
                                 static_cast<double>(picture.height) / (2 * pane.rows));
    const int used_columns = std::min(pane.columns, static_cast<int>(picture.width / step));
    const int used_half_rows = std::min(2 * pane.rows, static_cast<int>(picture.height / step));
    const int left = (pane.columns - used_columns) / 2;
    const int top = (2 * pane.rows - used_half_rows) / 2;
    const auto lit_pixel = [&](int x, int y) {
        const auto& rgb = picture.palette[picture.at(x, y)];
        return rgb[0] != 0 || rgb[1] != 0 || rgb[2] != 0;
    };
    int holding = 0, shown = 0;
    for (int hy = 0; hy < used_half_rows; ++hy) {
        for (int hx = 0; hx < used_columns; ++hx) {
            bool any = false;
            for (int y = static_cast<int>(hy * step); y < static_cast<int>((hy + 1) * step); ++y) {
                for (int x = static_cast<int>(hx * step); x < static_cast<int>((hx + 1) * step);
                     ++x) {
                    any = any || lit_pixel(x, y);
                }
            }
            if (!any) continue;
            ++holding;
            // Either of the half's quadrants lit.
            const int row = (top + hy) / 2, first = (top + hy) % 2 * 2;
            const bool lit = cells.quadrant(left + hx, row, first) != 0 ||
                             cells.quadrant(left + hx, row, first + 1) != 0;
            shown += lit ? 1 : 0;
        }
    }
    return {shown, holding};
}

struct Plot {
    const char* program;
    Pane pane;
};

void PrintTo(const Plot& plot, std::ostream* out) {
    *out << plot.program << " in " << plot.pane.columns << " x " << plot.pane.rows;
}

class ThinLines : public ::testing::TestWithParam<Plot> {};

TEST_P(ThinLines, StayInViewInCells) {
    const Plot plot = GetParam();
    const std::string shot = testsupport::temp_path(std::string(plot.program) + ".png");
    // A slow machine keeps the trail sparse, and what it adds between the picture looked at and
    // the shot taken at the end small.
    Tmux tmux("COLORTERM=truecolor DOSVGA_HOST=terminal DOSVGA_SPEED=3000 DOSVGA_SHOT=" + shot,
              plot.program);
    tmux.tmux("resize-window -t t -x " + std::to_string(plot.pane.columns) + " -y " +
              std::to_string(plot.pane.rows));
    const pid_t pid = tmux.program();
    ASSERT_GT(pid, 0);
    // sineplot ends by itself and its last picture is held with the shot written; sinetrail
    // runs on, so it is stopped where it is, and its shot is the picture it ends with.
    const bool ends_by_itself = std::string(plot.program) == "sineplot";
    if (ends_by_itself) {
        ASSERT_TRUE(e2e::await([&] { return !testsupport::file_contents(shot).empty(); },
                               std::chrono::seconds(60)));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    } else {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        ASSERT_EQ(kill(pid, SIGSTOP), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    const termscreen::Screen cells = tmux.cells(plot.pane.columns, plot.pane.rows);
    ASSERT_TRUE(cells.drawn()) << cells.error();
    if (ends_by_itself) {
        tmux.tmux("send-keys -t t x");
    } else {
        kill(pid, SIGTERM);
        kill(pid, SIGCONT);
    }
    ASSERT_TRUE(tmux.await([&] { return tmux.ended(); }));
    const auto [shown, holding] = lit_half_cells(testsupport::read_png(shot), cells, plot.pane);
    ASSERT_GT(holding, 0);
    EXPECT_GE(shown * 10, holding * 9) << shown << " of " << holding << " lit";
}

INSTANTIATE_TEST_SUITE_P(Plots, ThinLines,
                         ::testing::Values(Plot{"sineplot", {80, 25}}, Plot{"sineplot", {200, 60}},
                                           Plot{"sinetrail", {80, 25}},
                                           Plot{"sinetrail", {200, 60}}),
                         [](const auto& param_info) {
                             return std::string(param_info.param.program) + "_" +
                                    std::to_string(param_info.param.pane.columns);
                         });

}  // namespace
