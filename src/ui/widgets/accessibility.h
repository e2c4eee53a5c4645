#pragma once

namespace ui {

/// Describes `Pressable` and `LineInput` to assistive tools. Qt 6.4's own description never says that a control is
/// disabled, and hands out the text of a password field.
void install_accessibility();

} // namespace ui
