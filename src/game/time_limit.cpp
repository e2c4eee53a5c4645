#include "game/time_limit.h"

namespace game {

TimeLimit::TimeLimit(const Cancel& parent, std::chrono::milliseconds duration)
    : follow_parent_(parent.token(), [this, parent] { cancel_.request(parent.mode()); }), timer_([this, duration] {
          if (cancel_.sleep(duration))
              cancel_.request(CancelMode::Stop);
      }) {}

} // namespace game
