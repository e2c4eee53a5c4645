#pragma once

#include "profile/viewer/scene.h"

#include <chrono>
#include <optional>
#include <string_view>

namespace profile::viewer {

using Clock = std::chrono::steady_clock;

/// What the view has to do next.
struct Step {
    bool draw = false;
    /// When to call `State::advance` again if no input comes first.
    std::optional<Clock::duration> wake_after;
};

/// Turns the player's input into a scene, and decides when that scene needs drawing.
class State {
public:
    const Scene& scene() const { return scene_; }
    bool auto_rotate() const { return auto_rotate_; }

    void show_skin(const skin::Image& image, bool slim);

    /// Obeys "front", "side", "back", "reset", "auto" and "layers"; any other text does nothing.
    void camera(std::string_view keyword, Clock::time_point now);

    /// A positive `delta` brings the camera closer; one notch of a wheel is 120.
    void zoom(float delta, Clock::time_point now);

    void begin_drag(float x, float y, Clock::time_point now);
    /// Both do no harm when no drag has begun.
    void drag_to(float x, float y, Clock::time_point now);
    void end_drag(Clock::time_point now);

    /// Turns the model if it is time to. A frame is asked for only after a change, and at most 60 times a second.
    Step advance(Clock::time_point now);

private:
    struct Position {
        float x, y;
    };

    void touch(Clock::time_point now);

    Scene scene_;
    bool auto_rotate_ = false;
    bool dirty_ = true;
    std::optional<Position> drag_;
    Clock::time_point last_interaction_;
    Clock::time_point last_frame_;
    Clock::time_point next_frame_due_;
};

} // namespace profile::viewer
