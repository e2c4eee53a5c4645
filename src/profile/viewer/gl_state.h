#pragma once

#include <QOpenGLExtraFunctions>

#include <array>
#include <utility>
#include <vector>

namespace profile::viewer::gl_state {

/// Saves all the OpenGL state that the viewer touches and puts it back when destroyed, because the context is the
/// window's own. It leaves texture unit 0 active.
class Guard {
public:
    explicit Guard(QOpenGLExtraFunctions& gl);
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    GLint saved(GLenum parameter) const;
    void restore_bindings();
    void restore_drawing();

    QOpenGLExtraFunctions& gl_;
    std::vector<std::pair<GLenum, GLint>> integers_;
    std::vector<std::pair<GLenum, GLboolean>> capabilities_;
    std::array<GLint, 4> viewport_{};
    std::array<GLfloat, 4> clear_colour_{};
    std::array<GLboolean, 4> colour_mask_{};
    GLboolean depth_mask_ = GL_TRUE;
    GLfloat clear_depth_ = 1;
    GLint texture_ = 0;
    GLint sampler_ = 0;
};

} // namespace profile::viewer::gl_state
