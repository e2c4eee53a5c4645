#include "app/application.h"

#include "base/deployment.h"
#include "ui/core/convert.h"
#include "ui/core/engine.h"

#include <QIcon>

#include <clocale>

namespace app {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    // Qt adopts the player's locale, in which the C library would read and write 1,5 for 1.5.
    std::setlocale(LC_NUMERIC, "C");
    setApplicationName("TavrelLauncher");
    setApplicationVersion(ui::to_qt(deployment::launcher_version));
    setWindowIcon(QIcon(":/assets/icons/launcher.svg"));
    // The launcher lives on behind its status item.
    setQuitOnLastWindowClosed(false);
    ui::prepare_toolkit();
}

} // namespace app
