#include "sandbox/services/all.h"

namespace sandbox {

void add_all_services([[maybe_unused]] Sandbox& box) {}

} // namespace sandbox
