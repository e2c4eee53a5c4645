#pragma once

#include "profile/viewer/geometry.h"
#include "profile/viewer/scene.h"

#include <QSize>

#include <expected>
#include <memory>
#include <optional>
#include <string>

class QOpenGLExtraFunctions;

namespace profile::viewer {

/// Draws a scene with OpenGL 3.3. It belongs to the context that is current when it is created; that context must be
/// current for every call and for its destruction, and keeps its state across all of them.
class Renderer {
public:
    /// The driver's complaint, meant for the log.
    struct Error {
        std::string message;
    };

    template <class T = void>
    using Result = std::expected<T, Error>;

    static Result<std::unique_ptr<Renderer>> create();

    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Fills the bound framebuffer, which needs a depth buffer and has `size` pixels.
    Result<> render(const Scene& scene, QSize size);

private:
    Renderer();

    Result<> attach_shader(unsigned kind, const char* source);
    Result<> build_program();
    void create_buffers();
    void upload_skin(const Scene& scene);
    void upload_vertices(const Scene& scene);
    void begin_pass(QSize size);
    void draw_layers(bool with_overlay);

    QOpenGLExtraFunctions& gl_;
    unsigned program_ = 0;
    unsigned vertex_array_ = 0;
    unsigned vertex_buffer_ = 0;
    unsigned skin_texture_ = 0;
    std::optional<std::uint64_t> uploaded_revision_;
    bool slim_ = false;
    std::vector<geometry::Face> faces_ = geometry::build_faces(false);
};

} // namespace profile::viewer
