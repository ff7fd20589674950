// The offscreen frame buffer (see offscreen.h). After it is open, the window
// code's fixed GL state (display/window.h) is set up on it as on the window.
#include "display/offscreen.h"

#include "core/log.h"
#include "display/window.h"

#define GL_GLEXT_PROTOTYPES
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

namespace {

bool egl_context()
{
    // An extension's entry point is looked up at run time, so a missing one ends in a log line
    // here rather than in a call through null.
    auto platform_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!platform_display) {
        log_line("offscreen_open(): no EGL platform displays, drawing nothing\n");
        return false;
    }
    EGLDisplay display = platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        log_line("offscreen_open(): no surfaceless EGL display, drawing nothing\n");
        return false;
    }
    // No window surfaces here: the frame goes to a framebuffer object.
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    EGLContext context = EGL_NO_CONTEXT;
    // The API is bound first because eglCreateContext makes a context for the bound one, which is
    // OpenGL ES by default. eglChooseConfig also succeeds with no match, hence the test of
    // configs; after a failure in this chain context stays EGL_NO_CONTEXT and the next check
    // reports it.
    if (eglBindAPI(EGL_OPENGL_API) && eglChooseConfig(display, wanted, &config, 1, &configs) && configs > 0)
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        log_line("offscreen_open(): no desktop OpenGL context from EGL, drawing nothing\n");
        return false;
    }
    return true;
}

// Needs the context from egl_context. The new framebuffer stays bound on return, so
// floor_frame_begin finds it as the current binding and floor_frame_end goes back to it.
bool frame_buffer()
{
    GLuint frame = 0;
    GLuint buffers[2] = {0, 0};
    glGenFramebuffers(1, &frame);
    glBindFramebuffer(GL_FRAMEBUFFER, frame);
    glGenRenderbuffers(2, buffers);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, WINDOW_SIZE, WINDOW_SIZE);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, WINDOW_SIZE, WINDOW_SIZE);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
    // Only the binding point is cleared; both renderbuffers stay attached to the framebuffer.
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log_line("offscreen_open(): no 512 x 512 framebuffer, drawing nothing\n");
        return false;
    }
    // A framebuffer object has no GL_BACK, so drawing goes to its colour attachment, and
    // drawn_buffer records that name.
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    drawn_buffer = GL_COLOR_ATTACHMENT0;
    return true;
}

} // namespace

bool offscreen_open()
{
    // The order matters: frame_buffer calls GL, so it runs only once a context is current.
    return egl_context() && frame_buffer();
}
