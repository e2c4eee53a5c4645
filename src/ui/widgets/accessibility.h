#pragma once

namespace ui {

/// Describes `Pressable`, `LineInput` and `ProgressBar` to assistive tools. Qt 6.4's own description never says that
/// a control is disabled, hands out the text of a password field, and gives a plain item no value to read.
void install_accessibility();

} // namespace ui
