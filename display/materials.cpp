// Material colours (see materials.h).
#include "display/materials.h"

#include <GL/gl.h>

namespace {

void material(GLenum face, GLenum what, rgba c)
{
    // glMaterialfv reads four floats through a pointer, in the order red, green, blue, alpha.
    const GLfloat v[] = {c.r, c.g, c.b, c.a};
    glMaterialfv(face, what, v);
}

} // namespace

void front_emission(rgba c)
{
    material(GL_FRONT, GL_EMISSION, c);
}

void front_ambient_and_diffuse(rgba c)
{
    material(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, c);
}

// Both settings outlast the drawing: the caller has to clear the emission afterwards, or lit
// things drawn later would glow in this colour.
void front_flat_color(rgba c)
{
    front_emission(c);
    front_ambient_and_diffuse(c);
}

void front_material(rgba diffuse, rgba ambient)
{
    material(GL_FRONT, GL_DIFFUSE, diffuse);
    material(GL_FRONT, GL_AMBIENT, ambient);
}

void front_and_back_material(rgba diffuse, rgba ambient)
{
    material(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    material(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
}
