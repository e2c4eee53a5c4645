#include "ui/profile/skin_viewer.h"

#include "profile/viewer/renderer.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQuickWindow>
#include <fmt/format.h>

namespace ui {
namespace {

constexpr QSize largest_frame(2048, 2048);

/// `detail` goes to the log and `notice` to the player.
struct Failure {
    std::string detail;
    const char* notice;
};

Failure no_opengl(std::string_view reason) {
    return {fmt::format("profile 3D notifier: {}", reason),
            "3D-просмотр требует OpenGL. Выберите видеодрайвер с OpenGL 3.3."};
}

void report(ProfileModel& profile, const Failure& failure) {
    fmt::print(stderr, "{}\n", failure.detail);
    profile.set_profile_viewer_notice(failure.notice);
}

} // namespace

/// The half that lives on the render thread. After a failure it draws nothing more.
class SkinViewer::Painter : public QQuickFramebufferObject::Renderer {
public:
    Painter(ProfileModel& profile, Poster post) : profile_(profile), post_(std::move(post)) { set_up(); }

    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override {
        return new QOpenGLFramebufferObject(size.boundedTo(largest_frame), QOpenGLFramebufferObject::Depth);
    }

    /// The UI thread is held still for this call alone.
    void synchronize(QQuickFramebufferObject*) override { scene_ = profile_.viewer().scene(); }

    void render() override {
        if (!renderer_)
            return;
        if (const auto drawn = renderer_->render(scene_, framebufferObject()->size()); !drawn)
            fail({"profile 3D render: " + drawn.error().message, "Не удалось отобразить 3D-персонажа."});
    }

private:
    void set_up() {
        if (QOpenGLContext::currentContext()->format().version() < std::pair(3, 3))
            return fail(no_opengl("the driver's OpenGL is older than 3.3"));
        auto created = profile::viewer::Renderer::create();
        if (!created)
            return fail({"profile 3D setup: " + created.error().message,
                         "Не удалось подготовить 3D. Проверьте драйвер видеокарты."});
        renderer_ = std::move(*created);
    }

    void fail(Failure failure) {
        renderer_.reset();
        post_([&profile = profile_, failure = std::move(failure)] { report(profile, failure); });
    }

    ProfileModel& profile_;
    Poster post_;
    profile::viewer::Scene scene_;
    std::unique_ptr<profile::viewer::Renderer> renderer_;
};

SkinViewer::SkinViewer(QQuickItem* parent) : QQuickFramebufferObject(parent) {
    setMirrorVertically(true);
    wake_timer_.setSingleShot(true);
    wake_timer_.setTimerType(Qt::PreciseTimer);
}

SkinViewer::~SkinViewer() {
    post_.disconnect();
    // The base class's destructor still sends these signals.
    disconnect(this, nullptr, this, nullptr);
}

QQuickFramebufferObject::Renderer* SkinViewer::createRenderer() const {
    return new Painter(*profile_, post_);
}

void SkinViewer::componentComplete() {
    QQuickFramebufferObject::componentComplete();
    connect(profile_, &ProfileModel::viewer_changed, this, &SkinViewer::advance);
    connect(&wake_timer_, &QTimer::timeout, this, &SkinViewer::advance);
    connect(this, &QQuickItem::visibleChanged, this, &SkinViewer::advance);
    connect(this, &QQuickItem::windowChanged, this, &SkinViewer::attach_to_window);
    attach_to_window();
}

void SkinViewer::attach_to_window() {
    if (!window())
        return;
    if (window()->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL)
        return report(*profile_, no_opengl("the window is not drawn with OpenGL"));
    profile_->set_profile_viewer_notice({});
    connect(window(), &QWindow::visibilityChanged, this, &SkinViewer::advance, Qt::UniqueConnection);
    advance();
}

void SkinViewer::advance() {
    const auto now = profile::viewer::Clock::now();
    wake_timer_.stop();
    if (!isVisible() || !window() || !window()->isVisible() || window()->visibility() == QWindow::Minimized)
        return profile_->viewer().end_drag(now);

    const profile::viewer::Step step = profile_->viewer().advance(now);
    if (step.draw)
        update();
    if (step.wake_after)
        wake_timer_.start(std::chrono::ceil<std::chrono::milliseconds>(*step.wake_after));
}

} // namespace ui
