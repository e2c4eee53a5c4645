#include "profile/viewer/state.h"

#include <gtest/gtest.h>

#include <cmath>

namespace profile::viewer {
namespace {

using namespace std::chrono_literals;

class ViewerState : public testing::Test {
protected:
    const Camera& camera() const { return state.scene().camera; }

    /// Plays the view for a while, sleeping just as long as it is told to. Returns the number of frames.
    int run_for(Clock::duration time) {
        int frames = 0;
        for (const auto end = now + time; now < end;) {
            const Step step = state.advance(now);
            frames += step.draw;
            now = std::min(end, now + std::max<Clock::duration>(step.wake_after.value_or(time), 100us));
        }
        return frames;
    }

    State state;
    Clock::time_point now = Clock::time_point() + 1h;
};

TEST_F(ViewerState, OnlyADragThatBeganTurnsTheModel) {
    state.drag_to(500, 500, now);
    EXPECT_EQ(camera(), Camera{});

    state.begin_drag(10, 10, now);
    state.drag_to(110, 410, now);
    EXPECT_EQ(camera(), (Camera{287, 65, 70}));
    state.drag_to(NAN, 0, now);
    state.end_drag(now);
    state.drag_to(0, 0, now);
    EXPECT_EQ(camera(), (Camera{287, 65, 70}));
}

TEST_F(ViewerState, ZoomStaysWithinItsLimits) {
    for (const auto& [delta, distance] : {std::pair{120.F, 58.47F}, {1000, 38}, {-1e6, 140}, {INFINITY, 70}}) {
        state.camera("reset", now);
        state.zoom(delta, now);
        EXPECT_NEAR(camera().distance, distance, 0.01) << delta;
    }
}

TEST_F(ViewerState, PresetsKeepTheDistanceAndAResetKeepsTheLayers) {
    state.zoom(4000, now);
    for (const auto& [keyword, yaw] : {std::pair{"front", 0.F}, {"side", 90}, {"back", 180}, {"Front", 180}}) {
        state.camera(keyword, now);
        EXPECT_EQ(camera(), (Camera{yaw, 0, 38})) << keyword;
    }
    for (const char* keyword : {"auto", "layers", "reset"})
        state.camera(keyword, now);
    EXPECT_EQ(camera(), Camera{});
    EXPECT_FALSE(state.auto_rotate());
    EXPECT_FALSE(state.scene().show_layers);
}

TEST_F(ViewerState, DrawsOncePerChangeAndHoldsBackOneThatComesTooSoon) {
    EXPECT_EQ(run_for(1s), 1);
    EXPECT_FALSE(state.advance(now).wake_after);

    state.zoom(1, now);
    EXPECT_EQ(run_for(2ms), 1);
    state.zoom(1, now);
    EXPECT_EQ(run_for(10ms), 0);
    EXPECT_EQ(run_for(1s), 1);
}

TEST_F(ViewerState, AutoRotationWaitsThreeSecondsAfterThePlayerLetsGo) {
    state.camera("front", now);
    state.camera("auto", now);
    EXPECT_EQ(run_for(3s), 1);
    EXPECT_NEAR(run_for(10s), 600, 2);
    EXPECT_NEAR(camera().yaw, 120, 1.5);

    state.begin_drag(0, 0, now);
    EXPECT_EQ(run_for(10s), 0);
    state.end_drag(now);
    EXPECT_EQ(run_for(3s), 0);
    EXPECT_GT(run_for(1s), 0);
}

} // namespace
} // namespace profile::viewer
