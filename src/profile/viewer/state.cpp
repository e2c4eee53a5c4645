#include "profile/viewer/state.h"

#include <algorithm>
#include <cmath>

namespace profile::viewer {
namespace {

using namespace std::chrono_literals;

constexpr Clock::duration frame_interval = 16'666'667ns;
/// Timers are no finer than this.
constexpr Clock::duration timer_slack = 1ms;
constexpr Clock::duration rest_before_turning = 3s;
constexpr float turn_degrees_per_second = 12;

float wrap_degrees(float angle) {
    const float remainder = std::fmod(angle, 360.F);
    return remainder < 0 ? remainder + 360 : remainder;
}

} // namespace

void State::show_skin(const skin::Image& image, bool slim) {
    if (image != scene_.skin) {
        scene_.skin = image;
        ++scene_.skin_revision;
    }
    scene_.slim = slim;
    dirty_ = true;
}

void State::camera(std::string_view keyword, Clock::time_point now) {
    const auto look_from = [&](float yaw) { scene_.camera = {yaw, 0, scene_.camera.distance}; };
    if (keyword == "front") {
        look_from(0);
    } else if (keyword == "side") {
        look_from(90);
    } else if (keyword == "back") {
        look_from(180);
    } else if (keyword == "reset") {
        scene_.camera = {};
        auto_rotate_ = false;
    } else if (keyword == "auto") {
        auto_rotate_ = !auto_rotate_;
    } else if (keyword == "layers") {
        scene_.show_layers = !scene_.show_layers;
    } else {
        return;
    }
    touch(now);
}

void State::zoom(float delta, Clock::time_point now) {
    if (std::isfinite(delta)) {
        const float factor = std::exp(-0.0015F * std::clamp(delta, -4000.F, 4000.F));
        scene_.camera.distance = std::clamp(scene_.camera.distance * factor, 38.F, 140.F);
    }
    touch(now);
}

void State::begin_drag(float x, float y, Clock::time_point now) {
    drag_ = {x, y};
    last_interaction_ = now;
}

void State::drag_to(float x, float y, Clock::time_point now) {
    if (!drag_)
        return;
    const float dx = x - drag_->x;
    const float dy = y - drag_->y;
    if (std::isfinite(dx) && std::isfinite(dy)) {
        scene_.camera.yaw = wrap_degrees(scene_.camera.yaw - 0.45F * dx);
        scene_.camera.pitch = std::clamp(scene_.camera.pitch + 0.35F * dy, -65.F, 65.F);
    }
    drag_ = {x, y};
    touch(now);
}

void State::end_drag(Clock::time_point now) {
    drag_.reset();
    last_interaction_ = now;
}

Step State::advance(Clock::time_point now) {
    std::optional<Clock::duration> until_turning;
    if (auto_rotate_ && !drag_)
        until_turning = last_interaction_ + rest_before_turning - now;
    const bool turning = until_turning && *until_turning <= 0s;

    if (!turning && !dirty_)
        return {.wake_after = until_turning};
    if (next_frame_due_ > now + timer_slack)
        return {.wake_after = next_frame_due_ - now};

    if (turning) {
        const float seconds = std::min(std::chrono::duration<float>(now - last_frame_).count(), 0.1F);
        scene_.camera.yaw = wrap_degrees(scene_.camera.yaw + turn_degrees_per_second * seconds);
    }
    dirty_ = false;
    last_frame_ = now;
    next_frame_due_ = (now >= next_frame_due_ + frame_interval ? now : next_frame_due_) + frame_interval;
    if (turning)
        return {.draw = true, .wake_after = std::max<Clock::duration>(next_frame_due_ - now - timer_slack, 0s)};
    return {.draw = true, .wake_after = until_turning};
}

void State::touch(Clock::time_point now) {
    last_interaction_ = now;
    dirty_ = true;
}

} // namespace profile::viewer
