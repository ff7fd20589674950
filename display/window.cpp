// The window and the GL state that stays fixed for the whole run.
#include "display/window.h"

#include "core/log.h"
#include "core/world.h"
#include "record/replay_player.h"

#include <GL/glut.h>
#include <GL/freeglut_ext.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

char base_title[BASE_TITLE_SIZE];
unsigned int floor_texture;
unsigned int drawn_buffer = GL_BACK;

namespace {

constexpr char TITLE_PREFIX[] = "Quorvane @ ";
// A longer name would not fit the base title anyway.
constexpr int HOST_NAME_SIZE = BASE_TITLE_SIZE - (sizeof TITLE_PREFIX - 1);

void build_base_title()
{
    char host[HOST_NAME_SIZE];
    if (gethostname(host, sizeof host) == 0) {
        host[HOST_NAME_SIZE - 1] = '\0'; // gethostname need not terminate a cut name
        std::snprintf(base_title, sizeof base_title, "%s%s", TITLE_PREFIX, host);
    } else {
        std::snprintf(base_title, sizeof base_title, "%s???", TITLE_PREFIX);
    }
}

void floor_texture_create()
{
    glGenTextures(1, &floor_texture);
    glBindTexture(GL_TEXTURE_2D, floor_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // No initial texels: the first frame repaints the floor and copies it in,
    // redefining the texture as RGB.
    glTexImage2D(GL_TEXTURE_2D, 0, 1, WINDOW_SIZE, WINDOW_SIZE, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void light_setup()
{
    // Given once with the identity model-view matrix, so it always shines
    // along the viewing direction.
    const GLfloat diffuse[] = {1, 1, 1, 1};
    const GLfloat position[] = {0, 0, 256, 0};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}

// The toolkit's fatal errors (it would print them and exit): one line, and
// where the window needs a display it cannot open, what to do instead.
[[noreturn]] void toolkit_failed(const char* format, va_list args)
{
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    if (std::strstr(text, "failed to open display"))
        log_line("quorvane: the window cannot open: %s. Without a display (no desktop session, a server, "
                 "SSH) run quorvane --headless\n", text);
    else
        log_line("quorvane: the window toolkit: %s\n", text);
    std::exit(1);
}

} // namespace

void window_create(int* argc, char** argv)
{
    glutInitErrorFunc(toolkit_failed);
    glutInit(argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(WINDOW_SIZE, WINDOW_SIZE);
    glutInitWindowPosition(WINDOW_X, WINDOW_Y);
    build_base_title();
    char title[BASE_TITLE_SIZE + 16];
    window_title(title, sizeof title);
    glutCreateWindow(title);
}

void window_title(char* title, int size)
{
    // A replay is not the live field it looks like.
    if (replaying())
        std::snprintf(title, static_cast<size_t>(size), "Replay of %s - Quorvane", replay_name());
    else
        std::snprintf(title, static_cast<size_t>(size), web_private_mode ? "Private %s" : "Public %s", base_title);
}

void window_gl_setup()
{
    glClearColor(static_cast<GLclampf>(background.r), static_cast<GLclampf>(background.g),
                 static_cast<GLclampf>(background.b), 1.0f);
    floor_texture_create();
    light_setup();
    glViewport(0, 0, WINDOW_SIZE, WINDOW_SIZE);
}

void window_run()
{
    glutMainLoop();
}
