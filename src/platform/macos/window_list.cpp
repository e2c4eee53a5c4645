#include "platform/window_list.h"

#include <CoreGraphics/CoreGraphics.h>

#include <optional>

namespace platform {

namespace {

std::optional<int> number(CFDictionaryRef window, CFStringRef key) {
    const CFTypeRef value = CFDictionaryGetValue(window, key);
    int result = 0;
    if (!value || CFGetTypeID(value) != CFNumberGetTypeID() ||
        !CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberIntType, &result))
        return std::nullopt;
    return result;
}

} // namespace

bool shows_window(pid_t pid) {
    constexpr int normal_layer = 0;

    const CFArrayRef windows = CGWindowListCopyWindowInfo(
        kCGWindowListOptionOnScreenOnly | kCGWindowListExcludeDesktopElements, kCGNullWindowID);
    if (!windows)
        return false;
    bool found = false;
    for (CFIndex index = 0; !found && index < CFArrayGetCount(windows); ++index) {
        const auto window = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(windows, index));
        found = number(window, kCGWindowOwnerPID) == pid && number(window, kCGWindowLayer) == normal_layer;
    }
    CFRelease(windows);
    return found;
}

} // namespace platform
