#include "trends/TrendView.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

constexpr std::int64_t Now = 1'733'929'445'000;
constexpr std::int64_t Minute = 60'000;
const std::optional<TimeWindow> Data = TimeWindow{Now - 90 * Minute, Now - 1000};

TEST(TrendViewTest, TheRangesEndAtTheNewestTimeUnlessPaused) {
    struct Case {
        TrendRange range;
        std::optional<TimeWindow> data;
        TimeWindow window;
    };
    const std::vector<Case> cases{
        {TrendRange::FiveMinutes, Data, {Now - 5 * Minute, Now}},
        {TrendRange::OneHour, Data, {Now - 60 * Minute, Now}},
        {TrendRange::All, Data, {Now - 90 * Minute, Now}},
        // Everything of no data yet, or of very little, is still a window to draw.
        {TrendRange::All, std::nullopt, {Now - 5 * Minute, Now}},
        {TrendRange::All, TimeWindow{Now - 1000, Now}, {Now - TrendView::ShortestMsecs, Now}},
    };
    for (const Case& c : cases) {
        TrendView view;
        view.SetRange(c.range);
        EXPECT_EQ(view.Window(Now, c.data), c.window) << static_cast<int>(c.range);
    }
}

TEST(TrendViewTest, PausingFreezesTheWindowAndResumingFollowsAgain) {
    TrendView view;
    view.SetPaused(true, Now, Data);
    EXPECT_EQ(view.Window(Now + Minute, Data), TimeWindow(Now - 5 * Minute, Now));
    view.SetRange(TrendRange::OneHour); // a range chosen while paused ends where the pause did
    EXPECT_EQ(view.Window(Now + Minute, Data), TimeWindow(Now - 60 * Minute, Now));
    view.SetPaused(false, Now + Minute, Data);
    EXPECT_EQ(view.Window(Now + 2 * Minute, Data), TimeWindow(Now - 58 * Minute, Now + 2 * Minute));
}

TEST(TrendViewTest, ZoomKeepsTheTimeUnderThePointerOrWhileFollowingTheEnd) {
    TrendView following;
    following.Zoom(0.5, 0.25, Now, Data);
    EXPECT_EQ(following.Range(), TrendRange::Custom);
    EXPECT_EQ(following.Window(Now, Data), TimeWindow(Now - 150'000, Now));

    TrendView paused;
    paused.SetPaused(true, Now, Data);
    // The pointer a quarter into [now - 5 min, now]: at now - 3:45, which stays where it is.
    paused.Zoom(0.5, 0.25, Now, Data);
    const TimeWindow window = paused.Window(Now + Minute, Data);
    EXPECT_EQ(window.second - window.first, 150'000);
    EXPECT_EQ(window.first + (window.second - window.first) / 4, Now - 225'000);

    // No zoom makes a window shorter than ten seconds.
    for (int i = 0; i < 20; ++i)
        paused.Zoom(0.5, 0.5, Now, Data);
    const TimeWindow narrowest = paused.Window(Now, Data);
    EXPECT_EQ(narrowest.second - narrowest.first, TrendView::ShortestMsecs);
}

TEST(TrendViewTest, PanningPausesAndMovesByTheDraggedShareOfTheWindow) {
    TrendView view;
    view.SetRange(TrendRange::OneHour);
    view.Pan(0.25, Now, Data); // dragged a quarter of the width to the right: fifteen minutes back
    EXPECT_TRUE(view.Paused());
    EXPECT_EQ(view.Window(Now + Minute, Data), TimeWindow(Now - 75 * Minute, Now - 15 * Minute));
    view.Pan(-0.5, Now + Minute, Data);
    EXPECT_EQ(view.Window(Now + Minute, Data), TimeWindow(Now - 45 * Minute, Now + 15 * Minute));
}

} // namespace
} // namespace quorvel::test
