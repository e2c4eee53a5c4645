#pragma once

#include <QApplication>

namespace app {

/// The toolkit, set up for the launcher. A process has one, made before any `Launcher`.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);

private:
    /// Qt's own texts, such as those of its file panels and standard buttons, and the sizes and dates that it writes,
    /// in Russian, whatever the system's language. The launcher's texts are Russian already, and never go through a
    /// translator.
    void install_qt_texts();
    void install_catalogue(const char* name, const QString& folder);
};

} // namespace app
