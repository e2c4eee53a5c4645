#pragma once

#include <QApplication>

namespace app {

/// The toolkit, set up for the launcher. A process has one, made before any `Launcher`.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
};

} // namespace app
