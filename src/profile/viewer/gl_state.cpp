#include "profile/viewer/gl_state.h"

#include <algorithm>

namespace profile::viewer::gl_state {
namespace {

constexpr GLenum integer_parameters[] = {
    GL_CURRENT_PROGRAM,
    GL_VERTEX_ARRAY_BINDING,
    GL_ARRAY_BUFFER_BINDING,
    GL_ACTIVE_TEXTURE,
    GL_PIXEL_UNPACK_BUFFER_BINDING,
    GL_UNPACK_ALIGNMENT,
    GL_UNPACK_ROW_LENGTH,
    GL_UNPACK_SKIP_PIXELS,
    GL_UNPACK_SKIP_ROWS,
    GL_DEPTH_FUNC,
    GL_CULL_FACE_MODE,
    GL_FRONT_FACE,
    GL_BLEND_SRC_RGB,
    GL_BLEND_DST_RGB,
    GL_BLEND_SRC_ALPHA,
    GL_BLEND_DST_ALPHA,
    GL_BLEND_EQUATION_RGB,
    GL_BLEND_EQUATION_ALPHA,
};

constexpr GLenum capabilities[] = {
    GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_FRAMEBUFFER_SRGB,
};

} // namespace

Guard::Guard(QOpenGLExtraFunctions& gl) : gl_(gl) {
    for (const GLenum parameter : integer_parameters)
        gl_.glGetIntegerv(parameter, &integers_.emplace_back(parameter, 0).second);
    for (const GLenum capability : capabilities)
        capabilities_.emplace_back(capability, gl_.glIsEnabled(capability));
    gl_.glGetIntegerv(GL_VIEWPORT, viewport_.data());
    gl_.glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_colour_.data());
    gl_.glGetBooleanv(GL_COLOR_WRITEMASK, colour_mask_.data());
    gl_.glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_mask_);
    gl_.glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clear_depth_);
    gl_.glActiveTexture(GL_TEXTURE0);
    gl_.glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
    gl_.glGetIntegerv(GL_SAMPLER_BINDING, &sampler_);
}

Guard::~Guard() {
    restore_bindings();
    restore_drawing();
}

GLint Guard::saved(GLenum parameter) const {
    return std::ranges::find(integers_, parameter, &std::pair<GLenum, GLint>::first)->second;
}

void Guard::restore_bindings() {
    gl_.glUseProgram(saved(GL_CURRENT_PROGRAM));
    gl_.glBindVertexArray(saved(GL_VERTEX_ARRAY_BINDING));
    gl_.glBindBuffer(GL_ARRAY_BUFFER, saved(GL_ARRAY_BUFFER_BINDING));
    gl_.glBindBuffer(GL_PIXEL_UNPACK_BUFFER, saved(GL_PIXEL_UNPACK_BUFFER_BINDING));
    for (const GLenum setting : {GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SKIP_ROWS})
        gl_.glPixelStorei(setting, saved(setting));
    gl_.glActiveTexture(GL_TEXTURE0);
    gl_.glBindTexture(GL_TEXTURE_2D, texture_);
    gl_.glBindSampler(0, sampler_);
    gl_.glActiveTexture(saved(GL_ACTIVE_TEXTURE));
}

void Guard::restore_drawing() {
    for (const auto& [capability, enabled] : capabilities_) {
        if (enabled)
            gl_.glEnable(capability);
        else
            gl_.glDisable(capability);
    }
    gl_.glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    gl_.glClearColor(clear_colour_[0], clear_colour_[1], clear_colour_[2], clear_colour_[3]);
    gl_.glClearDepthf(clear_depth_);
    gl_.glColorMask(colour_mask_[0], colour_mask_[1], colour_mask_[2], colour_mask_[3]);
    gl_.glDepthMask(depth_mask_);
    gl_.glDepthFunc(saved(GL_DEPTH_FUNC));
    gl_.glCullFace(saved(GL_CULL_FACE_MODE));
    gl_.glFrontFace(saved(GL_FRONT_FACE));
    gl_.glBlendFuncSeparate(saved(GL_BLEND_SRC_RGB), saved(GL_BLEND_DST_RGB), saved(GL_BLEND_SRC_ALPHA),
                            saved(GL_BLEND_DST_ALPHA));
    gl_.glBlendEquationSeparate(saved(GL_BLEND_EQUATION_RGB), saved(GL_BLEND_EQUATION_ALPHA));
}

} // namespace profile::viewer::gl_state
