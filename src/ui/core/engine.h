#pragma once

class QQmlEngine;

namespace ui {

/// Sets up the renderer, the font and accessibility for the whole process. Call it once the application exists, before
/// any window.
void prepare_toolkit();

/// Lets `engine` find the module Tavrel and its icons.
void prepare_engine(QQmlEngine& engine);

} // namespace ui
