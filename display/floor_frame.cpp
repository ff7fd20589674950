// The floor's framebuffer object (see floor_frame.h). It has no depth
// buffer: the floor pass runs without the depth test.
#include "display/floor_frame.h"

#include "core/log.h"
#include "display/window.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

namespace {

GLuint floor_frame = 0;    // 0 until made
GLint drawn_before = 0;    // the frame buffer bound before floor_frame_begin
bool floor_frame_bound = false;

// The framebuffer object exists even when the texture cannot be attached, so floor_frame is no
// longer 0 after the first attempt: the log line comes once, and later frames bind the same object
// without trying again.
void floor_frame_make()
{
    if (!texture_frame_make(floor_texture, floor_frame))
        log_line("floor_frame_begin(): the floor texture cannot be drawn into, no trails are shown\n");
}

} // namespace

bool texture_frame_make(unsigned int texture, unsigned int& frame, int size)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, size, size, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &frame);
    glBindFramebuffer(GL_FRAMEBUFFER, frame);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void floor_frame_begin()
{
    // Reading the binding again here would store the floor's own framebuffer in drawn_before, and
    // floor_frame_end could no longer get back to the window's.
    if (floor_frame_bound)
        return;
    // Asked before floor_frame_make, because texture_frame_make leaves its new framebuffer bound.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &drawn_before);
    if (floor_frame == 0)
        floor_frame_make();
    else
        glBindFramebuffer(GL_FRAMEBUFFER, floor_frame);
    floor_frame_bound = true;
}

void floor_frame_end()
{
    // Without a begin before it, drawn_before may be stale, so nothing is bound.
    if (!floor_frame_bound)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(drawn_before));
    floor_frame_bound = false;
}

unsigned int floor_frame_buffer()
{
    return floor_frame;
}
