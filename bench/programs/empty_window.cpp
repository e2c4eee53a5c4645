#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

/// What the launcher's start-up is compared with: a Qt Quick window of the same size with nothing in it.
int main(int argc, char** argv) {
    const QGuiApplication application(argc, argv);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
        import QtQuick
        Window {
            x: (Screen.width - width) / 2
            y: (Screen.height - height) / 2
            width: 1200
            height: 700
            color: "#18181a"
            visible: true
        })");
    return QGuiApplication::exec();
}
