#include "ui/core/engine.h"

#include "ui/widgets/accessibility.h"
#include "ui/widgets/icon_provider.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStyleHints>
#include <QSurfaceFormat>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TavrelPlugin)

namespace ui {
namespace {

/// The skin viewer draws with OpenGL 3.3 into the window's own context, but into a framebuffer of its own with its
/// own depth buffer. Nothing else needs depth or stencil: the pages are flat and clip to upright rectangles. Left out,
/// they save their memory (3 MiB at 1200×700) and a clear of each every frame.
void select_renderer() {
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    QSurfaceFormat::setDefaultFormat(format);
    // So the scene graph draws everything in painting order. (Setting this through each window's graphics
    // configuration leaks its copy in Qt 6.4.)
    qputenv("QSG_NO_DEPTH_BUFFER", "1");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QQuickWindow::setDefaultAlphaBuffer(true);
    // The texture atlas would be larger than the window, 8 MiB for a handful of icons.
    qputenv("QSG_ATLAS_WIDTH", "256");
    qputenv("QSG_ATLAS_HEIGHT", "256");
}

void install_font() {
    QFontDatabase::addApplicationFont(":/assets/fonts/DaysOne_400Regular.ttf");
    QFont font("Days One");
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    QGuiApplication::setFont(font);
    QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);
}

} // namespace

void prepare_toolkit() {
    select_renderer();
    install_font();
    install_accessibility();
    // macOS would otherwise let Tab reach text fields only.
    QGuiApplication::styleHints()->setTabFocusBehavior(Qt::TabFocusAllControls);
}

void prepare_engine(QQmlEngine& engine) {
    engine.addImportPath("qrc:/qml");
    engine.addImageProvider("icon", new IconProvider);
}

} // namespace ui
