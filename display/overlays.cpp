// Overlays and labels (see overlays.h), in the window toolkit's bitmap fonts.
// With lighting on, a raster position is coloured by the current material, so
// the overlays set their colour as emission and as ambient-and-diffuse; the
// labels keep the ambient and diffuse of the turtle's body. Names are UTF-8,
// the fonts Latin-1 (core/utf8.h). A raster position outside the view volume
// (birds-eye view) leaves its line undrawn.
#include "display/overlays.h"

#include "assets/sprites.h"
#include "core/announcement.h"
#include "core/notice.h"
#include "core/utf8.h"
#include "display/bitmap_text.h"
#include "display/materials.h"
#include "display/sprite_drawing.h"

#include <GL/gl.h>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr double PANEL_HALF = 204.8;
constexpr double PANEL_HEIGHT = 30;
constexpr double PANEL_REPEAT = 15;   // the stone repeats 15 times each way
constexpr rgba PANEL_COLOR = {0.3f, 0.3f, 0.3f, 0.9f};
constexpr rgba HELP_TEXT_COLOR = {1.0f, 0.2f, 0.1f, 0.9f};
constexpr rgba ERROR_TEXT_COLOR = {1.0f, 0.1f, 0.0f, 1.0f};
constexpr rgba LABEL_COLOR = {0.7f, 0.7f, 0.7f, 1.0f};
// Above PANEL_HEIGHT (30), as TITLE_HEIGHT is, so that the depth test does not hide the text
// behind the panel.
constexpr double HELP_TEXT_HEIGHT = 35;
constexpr double TITLE_X = -168.96;
constexpr double TITLE_Y = 163.84;
constexpr double TITLE_HEIGHT = 32;
constexpr double NOTICE_Y = 128;
constexpr char HELP_TITLE[] = "Quorvane";
constexpr double ERROR_X = -230.4;
constexpr double LABEL_WEST = 12;
constexpr double SCORE_NORTH = 10;
constexpr double NAME_SOUTH = 22;
constexpr double LABEL_HEIGHT = 16;
// The teacher's announcement: a dark strip along the north edge, its text on it.
constexpr rgba REPLAY_STRIP = {0.0f, 0.0f, 0.0f, 0.6f};
constexpr rgba REPLAY_TEXT = {1.0f, 1.0f, 0.6f, 1.0f};
constexpr double REPLAY_STRIP_HEIGHT = 18; // pixels
constexpr double REPLAY_TEXT_X = 6, REPLAY_TEXT_Y = 5;
constexpr double ANNOUNCEMENT_SOUTH = 222;
constexpr double ANNOUNCEMENT_TEXT_X = -248;
// The baseline lies 10 units above the strip's south edge at 222.
constexpr double ANNOUNCEMENT_TEXT_Y = 232;
constexpr double ANNOUNCEMENT_HEIGHT = 40;
constexpr rgba ANNOUNCEMENT_STRIP = {0.0f, 0.0f, 0.0f, 0.75f};
constexpr rgba ANNOUNCEMENT_TEXT_COLOR = {1.0f, 0.9f, 0.2f, 1.0f};

struct text_line {
    double x, y;
    const char* text;
};

// The rows step down by 27.25 units (102.4, 75.15, 47.9 and so on) and the last by 24.46. The
// array size must follow the number of rows: with fewer rows than 12, the rest would have a null
// text, which draw_help_screen hands on to bitmap_text.
constexpr std::array<text_line, 12> HELP_KEYS = {{
    {-140.8, 102.4, "c  clear screen"},
    {-140.8, 75.15, "z  erase zombie"},
    {-140.8, 47.9, "!  toggle graphics/battle mode"},
    {-140.8, 20.65, "@  toggle public/private mode"},
    {-140.8, -6.6, "p  capture screen"},
    {-140.8, -33.85, "3  toggle birds-eye view mode"},
    {-102.4, -61.1, "+ - zoom  < > rotate"},
    {-140.8, -88.35, "M  toggle maze mode"},
    {-140.8, -115.6, "h  help (show this screen)"},
    {-140.8, -142.85, "K  kill all turtles"},
    {-140.8, -170.1, "Q  exit"},
    {-102.4, -194.56, "Press ESC to dismiss this screen"},
}};

constexpr double ERROR_HEIGHT = 30;
constexpr double ERROR_TITLE_Y = 128;
// These go on below the title at 128 in steps of 25.6: 102.4, 76.8, 51.2.
constexpr std::array<text_line, 3> ERROR_DETAILS = {{
    {ERROR_X, 102.4, "TCP communication ports cannot be opened because they are already in use."},
    {ERROR_X, 76.8, "It seems another Quorvane is running on this computer."},
    {ERROR_X, 51.2, "Quit this program by pressing Q and check the running programs in background."},
}};

// Leaves blending on, and the panel's colour as the material, for the caller: draw_help_screen
// sets its own text colour next and turns blending off at its end.
void panel()
{
    glEnable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    front_flat_color(PANEL_COLOR);
    glEnable(GL_TEXTURE_2D);
    sprite_bind(STONE_SLOT);
    // Modulating multiplies the stone by the lit panel colour, so the panel keeps its dark tint
    // and its alpha of 0.9 counts in the blending.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBegin(GL_QUADS);
    // The corners run counter-clockwise seen from above, which is the front under GL's default
    // winding; in another order the culling would drop the panel. It is 409.6 units wide, so one
    // repeat of the stone covers about 27.3 units.
    glNormal3d(0, 0, 1);
    glTexCoord2d(0, 0);
    glVertex3d(-PANEL_HALF, -PANEL_HALF, PANEL_HEIGHT);
    glTexCoord2d(PANEL_REPEAT, 0);
    glVertex3d(PANEL_HALF, -PANEL_HALF, PANEL_HEIGHT);
    glTexCoord2d(PANEL_REPEAT, PANEL_REPEAT);
    glVertex3d(PANEL_HALF, PANEL_HALF, PANEL_HEIGHT);
    glTexCoord2d(0, PANEL_REPEAT);
    glVertex3d(-PANEL_HALF, PANEL_HALF, PANEL_HEIGHT);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
}

} // namespace

void draw_help_screen()
{
    panel();
    // The material has to be set before the text is placed: a raster position takes its colour at
    // the moment it is set, and later changes do not reach it.
    front_flat_color(HELP_TEXT_COLOR);
    bitmap_text(TITLE_X, TITLE_Y, TITLE_HEIGHT, text_font::helvetica_18, HELP_TITLE);
    bitmap_text(TITLE_X, NOTICE_Y, HELP_TEXT_HEIGHT, text_font::helvetica_12, program_notice());
    for (const text_line& line : HELP_KEYS)
        bitmap_text(line.x, line.y, HELP_TEXT_HEIGHT, text_font::fixed_9_by_15, line.text);
    // Only the emission is put back; the ambient and diffuse stay as the text left them, so
    // whatever is lit next must set its own.
    front_emission(NO_EMISSION);
    glDisable(GL_BLEND);
}

// Draws no panel behind it: the lines stand directly over what the frame already holds, and
// blending is not touched.
void draw_comm_error()
{
    front_flat_color(ERROR_TEXT_COLOR);
    bitmap_text(ERROR_X, ERROR_TITLE_Y, ERROR_HEIGHT, text_font::helvetica_18, "COMMUNICATION ERROR !");
    for (const text_line& line : ERROR_DETAILS)
        bitmap_text(line.x, line.y, ERROR_HEIGHT, text_font::helvetica_12, line.text);
    front_emission(NO_EMISSION);
}

void draw_announcement(const char* text)
{
    glEnable(GL_BLEND);
    front_flat_color(ANNOUNCEMENT_STRIP);
    glBegin(GL_QUADS);
    glNormal3d(0, 0, 1);
    glVertex3d(field_min, ANNOUNCEMENT_SOUTH, ANNOUNCEMENT_HEIGHT);
    glVertex3d(field_max, ANNOUNCEMENT_SOUTH, ANNOUNCEMENT_HEIGHT);
    glVertex3d(field_max, field_max, ANNOUNCEMENT_HEIGHT);
    glVertex3d(field_min, field_max, ANNOUNCEMENT_HEIGHT);
    glEnd();
    // Only the strip is blended; the text has an alpha of 1 and goes on opaque.
    glDisable(GL_BLEND);
    char shown[ANNOUNCEMENT_SIZE];
    // A letter such as é takes two bytes in UTF-8 and one in Latin-1, so the converted text is no
    // longer than the announcement it came from.
    utf8_to_latin1(text, shown);
    front_flat_color(ANNOUNCEMENT_TEXT_COLOR);
    // One unit above the strip, so that the two do not compete at the same depth.
    bitmap_text(ANNOUNCEMENT_TEXT_X, ANNOUNCEMENT_TEXT_Y, ANNOUNCEMENT_HEIGHT + 1, text_font::helvetica_18, shown);
    front_emission(NO_EMISSION);
}

void draw_replay_line(const char* text)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit becomes one pixel, whatever the view of the scene: in a viewport 512 pixels wide
    // the strip runs from 0 to 512 and is 18 pixels high.
    glOrtho(0, viewport[2], 0, viewport[3], -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Everything here lies at height 0, so the depth test would weigh it against the scene's
    // depths. With lighting off, glColor4f decides the colours and the material is left alone.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glColor4f(REPLAY_STRIP.r, REPLAY_STRIP.g, REPLAY_STRIP.b, REPLAY_STRIP.a);
    glRectd(0, 0, viewport[2], REPLAY_STRIP_HEIGHT);
    glDisable(GL_BLEND);
    glColor4f(REPLAY_TEXT.r, REPLAY_TEXT.g, REPLAY_TEXT.b, REPLAY_TEXT.a);
    bitmap_text(REPLAY_TEXT_X, REPLAY_TEXT_Y, 0, text_font::helvetica_12, text);
    // Lighting and the depth test are switched on, not restored to what they were, so the caller
    // must have had both on.
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    // The modelview matrix is still the current mode and is popped first, then the projection. The
    // function ends in modelview mode, which later drawing can go on using.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// Both labels start 12 units west of the turtle, the score north of it and the name south: for a
// turtle at (100, 50) the score is at (88, 60) and the name at (88, 28).
void draw_labels(const drawn_turtle& t, const char* name, const scene_modes& modes)
{
    if (modes.show_scores) {
        // The longest 32-bit score, -2147483648, needs 11 characters and the terminator, so 16
        // bytes hold it.
        char digits[16];
        std::snprintf(digits, sizeof digits, "%d", t.score);
        front_emission(LABEL_COLOR);
        bitmap_text(t.x - LABEL_WEST, t.y + SCORE_NORTH, LABEL_HEIGHT, text_font::helvetica_12, digits);
        front_emission(NO_EMISSION);
    }
    if (modes.show_names) {
        char shown[NAME_SIZE + 1];
        // strnlen stops at NAME_SIZE, so a name that fills its field without a terminator is not
        // read past its end; the extra byte in shown is for the terminator.
        utf8_to_latin1(std::string_view(name, strnlen(name, NAME_SIZE)), shown);
        front_emission(LABEL_COLOR);
        bitmap_text(t.x - LABEL_WEST, t.y - NAME_SOUTH, LABEL_HEIGHT, text_font::helvetica_12, shown);
        // The alpha of NO_COLOR is 0 where NO_EMISSION has 1, but lighting takes its alpha from
        // the diffuse material, so either one ends the glow.
        front_emission(NO_COLOR);
    }
}
