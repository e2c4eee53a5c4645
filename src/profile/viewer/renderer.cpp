#include "profile/viewer/renderer.h"

#include "base/try.h"
#include "profile/viewer/gl_state.h"

#include <QMatrix4x4>
#include <QOpenGLContext>
#include <QtMath>
#include <fmt/format.h>

namespace profile::viewer {
namespace {

constexpr const char* vertex_shader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec3 normal;
uniform mat4 vp;
out vec2 texcoord;
out float light;
void main() {
    texcoord = uv;
    light = 0.78 + 0.22 * max(dot(normal, normalize(vec3(-0.4, 0.8, 0.6))), 0.0);
    gl_Position = vp * vec4(position, 1.0);
})";

constexpr const char* fragment_shader = R"(#version 330 core
in vec2 texcoord;
in float light;
uniform sampler2D skin;
out vec4 color;
void main() {
    vec4 texel = texture(skin, texcoord);
    if (texel.a < 0.003)
        discard;
    color = vec4(texel.rgb * light * texel.a, texel.a);
})";

struct Vertex {
    QVector3D position;
    QVector2D uv;
    QVector3D normal;
};

/// A face is two triangles.
constexpr std::array triangle_corners{0, 1, 2, 0, 2, 3};
constexpr GLsizei vertices_per_layer = geometry::faces_per_layer * triangle_corners.size();

using InfoLog = std::array<char, 2048>;

std::unexpected<Renderer::Error> failure(std::string message) {
    return std::unexpected(Renderer::Error{std::move(message)});
}

/// The unit vector from the model towards the eye.
QVector3D direction(const Camera& camera) {
    const float yaw = qDegreesToRadians(camera.yaw);
    const float pitch = qDegreesToRadians(camera.pitch);
    return {std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
}

QMatrix4x4 view_projection(const Camera& camera, QSize size) {
    constexpr QVector3D centre(0, 16, 0);
    QMatrix4x4 matrix;
    matrix.perspective(35, std::max(0.1F, static_cast<float>(size.width()) / size.height()), 0.1F, 512);
    matrix.lookAt(centre + camera.distance * direction(camera), centre, {0, 1, 0});
    return matrix;
}

void append_face(std::vector<Vertex>& vertices, const geometry::Face& face) {
    for (const int corner : triangle_corners)
        vertices.push_back({face.corners[corner], face.texture[corner], face.normal});
}

} // namespace

Renderer::Renderer() : gl_(*QOpenGLContext::currentContext()->extraFunctions()) {}

Renderer::Result<std::unique_ptr<Renderer>> Renderer::create() {
    std::unique_ptr<Renderer> renderer(new Renderer);
    const gl_state::Guard guard(renderer->gl_);
    TRY(renderer->build_program());
    renderer->create_buffers();
    return renderer;
}

Renderer::~Renderer() {
    // Deleting the name 0, of an object that was never made, does nothing.
    gl_.glDeleteTextures(1, &skin_texture_);
    gl_.glDeleteBuffers(1, &vertex_buffer_);
    gl_.glDeleteVertexArrays(1, &vertex_array_);
    gl_.glDeleteProgram(program_);
}

Renderer::Result<> Renderer::render(const Scene& scene, QSize size) {
    if (const GLenum status = gl_.glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER); status != GL_FRAMEBUFFER_COMPLETE)
        return failure(fmt::format("3D framebuffer: {:x}", status));

    const gl_state::Guard guard(gl_);
    upload_skin(scene);
    upload_vertices(scene);
    begin_pass(size);
    gl_.glUseProgram(program_);
    gl_.glUniform1i(gl_.glGetUniformLocation(program_, "skin"), 0);
    gl_.glUniformMatrix4fv(gl_.glGetUniformLocation(program_, "vp"), 1, GL_FALSE,
                           view_projection(scene.camera, size).constData());
    draw_layers(scene.show_layers);
    return {};
}

Renderer::Result<> Renderer::attach_shader(unsigned kind, const char* source) {
    const GLuint shader = gl_.glCreateShader(kind);
    if (shader == 0)
        return failure("Unable to create Shader object");
    gl_.glShaderSource(shader, 1, &source, nullptr);
    gl_.glCompileShader(shader);
    // The program keeps the shader alive.
    gl_.glAttachShader(program_, shader);
    gl_.glDeleteShader(shader);

    GLint compiled = GL_FALSE;
    gl_.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled)
        return {};
    InfoLog log{};
    gl_.glGetShaderInfoLog(shader, log.size(), nullptr, log.data());
    return failure(log.data());
}

Renderer::Result<> Renderer::build_program() {
    program_ = gl_.glCreateProgram();
    if (program_ == 0)
        return failure("Unable to create Program object");
    TRY(attach_shader(GL_VERTEX_SHADER, vertex_shader));
    TRY(attach_shader(GL_FRAGMENT_SHADER, fragment_shader));
    gl_.glLinkProgram(program_);

    GLint linked = GL_FALSE;
    gl_.glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (linked)
        return {};
    InfoLog log{};
    gl_.glGetProgramInfoLog(program_, log.size(), nullptr, log.data());
    return failure(log.data());
}

void Renderer::create_buffers() {
    gl_.glGenVertexArrays(1, &vertex_array_);
    gl_.glBindVertexArray(vertex_array_);
    gl_.glGenBuffers(1, &vertex_buffer_);
    gl_.glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
    const auto attribute = [&](GLuint location, GLint floats, std::size_t offset) {
        gl_.glEnableVertexAttribArray(location);
        // NOLINTNEXTLINE(performance-no-int-to-ptr): OpenGL takes the offset as a pointer.
        const auto* start = reinterpret_cast<const void*>(offset);
        gl_.glVertexAttribPointer(location, floats, GL_FLOAT, GL_FALSE, sizeof(Vertex), start);
    };
    attribute(0, 3, offsetof(Vertex, position));
    attribute(1, 2, offsetof(Vertex, uv));
    attribute(2, 3, offsetof(Vertex, normal));

    gl_.glGenTextures(1, &skin_texture_);
    gl_.glBindTexture(GL_TEXTURE_2D, skin_texture_);
    for (const GLenum filter : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER})
        gl_.glTexParameteri(GL_TEXTURE_2D, filter, GL_NEAREST);
    for (const GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T})
        gl_.glTexParameteri(GL_TEXTURE_2D, wrap, GL_CLAMP_TO_EDGE);
}

void Renderer::upload_skin(const Scene& scene) {
    gl_.glBindSampler(0, 0);
    gl_.glBindTexture(GL_TEXTURE_2D, skin_texture_);
    if (uploaded_revision_ == scene.skin_revision)
        return;
    gl_.glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (const GLenum setting : {GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SKIP_ROWS})
        gl_.glPixelStorei(setting, 0);
    gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, skin::Image::width, skin::Image::height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     scene.skin.pixels.data());
    uploaded_revision_ = scene.skin_revision;
}

void Renderer::upload_vertices(const Scene& scene) {
    if (slim_ != scene.slim) {
        slim_ = scene.slim;
        faces_ = geometry::build_faces(slim_);
    }
    std::vector<Vertex> vertices;
    vertices.reserve(faces_.size() * triangle_corners.size());
    for (const auto& face : std::span(faces_).first(geometry::faces_per_layer))
        append_face(vertices, face);
    if (scene.show_layers)
        for (const auto* face : geometry::overlay_back_to_front(faces_, direction(scene.camera)))
            append_face(vertices, *face);

    gl_.glBindVertexArray(vertex_array_);
    gl_.glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
    gl_.glBufferData(GL_ARRAY_BUFFER, std::span(vertices).size_bytes(), vertices.data(), GL_STREAM_DRAW);
}

void Renderer::begin_pass(QSize size) {
    gl_.glViewport(0, 0, size.width(), size.height());
    for (const GLenum capability : {GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_FRAMEBUFFER_SRGB, GL_BLEND})
        gl_.glDisable(capability);
    gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl_.glDepthMask(GL_TRUE);
    gl_.glEnable(GL_DEPTH_TEST);
    gl_.glDepthFunc(GL_LESS);
    gl_.glEnable(GL_CULL_FACE);
    gl_.glCullFace(GL_BACK);
    gl_.glFrontFace(GL_CCW);
    gl_.glClearColor(24 / 255.F, 24 / 255.F, 26 / 255.F, 1);
    gl_.glClearDepthf(1);
    gl_.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::draw_layers(bool with_overlay) {
    gl_.glDrawArrays(GL_TRIANGLES, 0, vertices_per_layer);
    if (!with_overlay)
        return;
    gl_.glEnable(GL_BLEND);
    gl_.glBlendEquation(GL_FUNC_ADD);
    gl_.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl_.glDepthMask(GL_FALSE);
    gl_.glDrawArrays(GL_TRIANGLES, vertices_per_layer, vertices_per_layer);
}

} // namespace profile::viewer
