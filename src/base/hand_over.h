#pragma once

#include <functional>

class QObject;

namespace base {

/// Runs `closure` later from the event loop of `receiver`'s thread, in the order handed over; never if the receiver
/// goes first. Whatever this thread did before is seen to come before the closure, by the race checks too: Qt's queue
/// hands the closure over inside Qt, where they cannot see it.
void hand_over(QObject& receiver, std::function<void()> closure);

} // namespace base
