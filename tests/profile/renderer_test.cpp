#include "profile/viewer/renderer.h"

#include "profile/skin/decode.h"
#include "support/results.h"
#include "support/skins/skins.h"

#include <QGuiApplication>
#include <QMatrix4x4>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QtMath>

namespace profile::viewer {
namespace {

using namespace support;

constexpr QSize size(700, 800);
constexpr QRgb background = qRgb(24, 24, 26);

class ViewerRenderer : public testing::Test {
protected:
    void SetUp() override {
        QSurfaceFormat format;
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
        context.setFormat(format);
        surface.setFormat(format);
        surface.create();
        ASSERT_TRUE(context.create() && context.makeCurrent(&surface));
        target.emplace(size, QOpenGLFramebufferObject::Depth);
        target->bind();
        renderer = must(Renderer::create());
    }

    void wear(const QImage& picture) {
        scene.skin = must(skin::decode(to_png(picture), false));
        ++scene.skin_revision;
    }

    /// Draws the scene from that side and returns the colour in which a point of the model's surface appears.
    QRgb look(float yaw, float pitch, QVector3D point) {
        scene.camera = {yaw, pitch, 70};
        must(renderer->render(scene, size));

        QMatrix4x4 to_eye;
        to_eye.translate(0, 0, -70);
        to_eye.rotate(pitch, 1, 0, 0);
        to_eye.rotate(-yaw, 0, 1, 0);
        const QVector3D seen = to_eye.map(point - QVector3D(0, 16, 0));
        const float scale = size.height() / 2.F / std::tan(qDegreesToRadians(17.5F)) / -seen.z();
        return target->toImage().pixel(size.width() / 2 + seen.x() * scale, size.height() / 2 - seen.y() * scale);
    }

    /// The pixel of `coordinate_picture` that a colour came from; its known blue cancels the lighting.
    static std::pair<int, int> texel(QRgb colour) {
        const auto coordinate = [&](int channel) { return qRound(channel * 50.0 / qBlue(colour)); };
        return {coordinate(qRed(colour)), coordinate(qGreen(colour))};
    }

    int argc = 1;
    char name[5] = "test";
    char* argv = name;
    QGuiApplication application{argc, &argv};
    QOffscreenSurface surface;
    QOpenGLContext context;
    std::optional<QOpenGLFramebufferObject> target;
    std::unique_ptr<Renderer> renderer;
    Scene scene;
};

TEST_F(ViewerRenderer, EverySideAndLimbShowsItsOwnPixelsTheRightWayRound) {
    struct Case {
        const char* name;
        float yaw, pitch;
        QVector3D point;
        std::pair<int, int> base, overlay;
    };
    const Case cases[] = {
        {"face", 0, 0, {-1.5, 25.6, 4}, {10, 14}, {42, 14}},
        {"back of the head", 180, 0, {1.5, 25.6, -4}, {26, 14}, {58, 14}},
        {"left of the head", 90, 0, {4, 25.6, 1.5}, {18, 14}, {50, 14}},
        {"right of the head", 270, 0, {-4, 25.6, 1.5}, {5, 14}, {37, 14}},
        {"crown", 0, 65, {-1.5, 32, 0.3}, {10, 4}, {42, 4}},
        {"right sole", 0, -65, {-2.5, 0, 0.4}, {9, 18}, {9, 34}},
        {"chest", 0, 0, {-2.5, 20.5, 2}, {21, 23}, {21, 39}},
        {"right arm", 0, 0, {-6.5, 20.5, 2}, {45, 23}, {45, 39}},
        {"left arm", 0, 0, {6.5, 20.5, 2}, {38, 55}, {54, 55}},
        {"right leg", 0, 0, {-2.5, 6.5, 2}, {5, 25}, {5, 41}},
        {"left leg", 0, 0, {2.5, 6.5, 2}, {22, 57}, {6, 57}},
    };
    wear(coordinate_picture());
    for (const auto& [label, yaw, pitch, point, base, overlay] : cases) {
        scene.show_layers = false;
        EXPECT_EQ(texel(look(yaw, pitch, point)), base) << label;
        scene.show_layers = true;
        EXPECT_EQ(texel(look(yaw, pitch, point)), overlay) << label;
    }
}

TEST_F(ViewerRenderer, SlimArmsAreNarrowerAndLower) {
    wear(coordinate_picture());
    scene.show_layers = false;
    for (const QVector3D point : {QVector3D(7.5, 18, 2), QVector3D(-7.5, 18, 2), QVector3D(6, 23.8, 2)}) {
        scene.slim = false;
        EXPECT_NE(look(0, 0, point), background);
        scene.slim = true;
        EXPECT_EQ(look(0, 0, point), background);
    }
    EXPECT_EQ(texel(look(180, 0, {-4.5, 20, -2})), std::pair(51, 23));
}

TEST_F(ViewerRenderer, OverlaysAreLitAndBlendedFromBackToFront) {
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 200, 0, 0));
    wear(picture);
    // The light on a face that looks forward is 0.9026.
    EXPECT_EQ(look(0, 0, {0, 28, 4}), qRgb(0, 181, 0));

    // The hat comes first in the model, and its lower edge hangs in front of the jacket.
    for (int x = 0; x < 8; ++x) {
        picture.setPixel(40 + x, 15, qRgba(200, 0, 0, 128));
        picture.setPixel(20 + x, 36, qRgba(0, 0, 200, 255));
    }
    wear(picture);
    const QRgb blended = look(0, 0, {0.5, 23.6, 4.5});
    EXPECT_NEAR(qRed(blended), 90, 2);
    EXPECT_EQ(qGreen(blended), 0);
    EXPECT_NEAR(qBlue(blended), 90, 2);
}

TEST_F(ViewerRenderer, NeitherMindsNorChangesTheStateOfTheContext) {
    QOpenGLExtraFunctions& gl = *context.extraFunctions();
    gl.glEnable(GL_SCISSOR_TEST);
    gl.glScissor(0, 0, 1, 1);
    gl.glViewport(1, 2, 3, 4);
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 7);
    gl.glActiveTexture(GL_TEXTURE3);
    gl.glDepthFunc(GL_GREATER);
    gl.glFrontFace(GL_CW);
    gl.glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_SRC_ALPHA, GL_ONE);
    const auto snapshot = [&] {
        std::vector<std::array<GLint, 4>> values;
        for (const GLenum parameter :
             {GL_SCISSOR_TEST, GL_VIEWPORT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_ALIGNMENT, GL_ACTIVE_TEXTURE, GL_DEPTH_FUNC,
              GL_FRONT_FACE, GL_BLEND, GL_BLEND_SRC_RGB, GL_BLEND_DST_ALPHA, GL_DEPTH_TEST, GL_DEPTH_WRITEMASK,
              GL_CULL_FACE, GL_CURRENT_PROGRAM, GL_VERTEX_ARRAY_BINDING, GL_ARRAY_BUFFER_BINDING, GL_COLOR_CLEAR_VALUE})
            gl.glGetIntegerv(parameter, values.emplace_back().data());
        return values;
    };
    const auto before = snapshot();
    wear(coordinate_picture());
    EXPECT_EQ(texel(look(0, 0, {-2.5, 20.5, 2})), std::pair(21, 39));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(gl.glGetError(), GL_NO_ERROR);
}

} // namespace
} // namespace profile::viewer
