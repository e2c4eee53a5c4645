#include "app/application.h"

#include "base/deployment.h"
#include "ui/core/convert.h"
#include "ui/core/engine.h"
#include "ui/widgets/icon_provider.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <fmt/core.h>

#include <clocale>

namespace app {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    // Qt adopts the player's locale, in which the C library would read and write 1,5 for 1.5.
    std::setlocale(LC_NUMERIC, "C");
    setApplicationName("TavrelLauncher");
    setApplicationVersion(ui::to_qt(deployment::launcher_version));
    setWindowIcon(ui::application_icon("launcher"));
    // The launcher lives on behind its status item.
    setQuitOnLastWindowClosed(false);
    ui::prepare_toolkit();
    install_qt_texts();
}

void Application::install_qt_texts() {
    // Sizes and dates, as Qt's file panels write them.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Those of the Qt that runs the launcher, which on macOS is the one in its bundle, and then the launcher's own,
    // which is searched first.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalogue : {"qtbase_ru", "qtdeclarative_ru"})
        install_catalogue(catalogue, folder);
    install_catalogue("qt_gaps_ru", ":/translations");
}

void Application::install_catalogue(const char* name, const QString& folder) {
    auto* translator = new QTranslator(this);
    if (translator->load(name, folder)) {
        installTranslator(translator);
    } else {
        fmt::print(stderr, "Launcher translations: в {} нет каталога Qt «{}», часть окон Qt будет на английском.\n",
                   folder.toStdString(), name);
        delete translator;
    }
}

} // namespace app
