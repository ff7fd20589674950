// Bitmap text (see bitmap_text.h). Bytes above 127 are drawn as the font has
// them (or skipped where it has none), never read as signed.
#include "display/bitmap_text.h"

#include <GL/glut.h>

void bitmap_text(double x, double y, double z, void* font, const char* text)
{
    glRasterPos3d(x, y, z);
    for (const char* c = text; *c != '\0'; c++)
        glutBitmapCharacter(font, static_cast<unsigned char>(*c));
}
