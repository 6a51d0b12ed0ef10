/*
 * Checks the text TProgressBar sends to a terminal, with string streams in place of the real
 * outputs. Drawing depends on real time, so each test waits out the redraw interval before an
 * Update whose drawing it examines.
 */
#include "progress_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <thread>

namespace relief::cli {
namespace {

// The bar redraws at most ten times a second.
void AfterRedrawInterval() {
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
}

TEST(ProgressBarTest, ShowsTheShareOfAllPicturesAndTheirBytes) {
    std::ostringstream terminal;
    TProgressBar bar(terminal, 2);
    AfterRedrawInterval();
    bar.Update(0, 0.5, 2'500'000);
    // One of two pictures half done is 25%, and a quarter of the 30 cells is 7.5, drawn as 7
    // marks.
    EXPECT_EQ(terminal.str().find("\r[#######.......................]  25%  2.5 MB"), 0u)
        << terminal.str();
    EXPECT_NE(terminal.str().find(" left\x1b[K"), std::string::npos);

    bar.Finish(0);
    AfterRedrawInterval();
    bar.Update(1, 0.5, 1'000'000);
    // The finished picture counts whole and keeps its 2.5 MB: (1 + 0.5) / 2 is 75%, and 2.5 + 1 is
    // 3.5 MB.
    EXPECT_NE(terminal.str().find("  75%  3.5 MB"), std::string::npos) << terminal.str();
}

TEST(ProgressBarTest, ReportLinesReplaceTheBar) {
    std::ostringstream terminal;
    std::ostringstream out;
    TProgressBar bar(terminal, 1);
    bar.Report(out, "before any bar");
    EXPECT_EQ(terminal.str(), "");  // nothing drawn, nothing to clear
    AfterRedrawInterval();
    bar.Update(0, 0.1, 0);
    bar.Report(out, "face+.dxf: 3 entities");
    EXPECT_EQ(out.str(), "before any bar\nface+.dxf: 3 entities\n");
    EXPECT_EQ(terminal.str().substr(terminal.str().size() - 4), "\r\x1b[K");
}

TEST(ProgressBarTest, RedrawsAtMostTenTimesASecond) {
    std::ostringstream terminal;
    TProgressBar bar(terminal, 1);
    AfterRedrawInterval();
    for (int i = 0; i < 1000; ++i)
        bar.Update(0, i / 1000.0, i);
    const std::string drawn = terminal.str();
    // Every drawing starts with a carriage return, so their number is the number of redraws; the
    // whole loop has to fit into one interval.
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), '\r'), 1);
}

}  // namespace
}  // namespace relief::cli
