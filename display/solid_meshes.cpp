// Sphere and cone meshes (see solid_meshes.h), drawn in immediate mode; the
// models compile each once into a display list.
#include "display/solid_meshes.h"

#include "core/world.h"

#include <GL/gl.h>
#include <cmath>

namespace {

// Point k of `count` around the z axis.
double around_cos(int k, int count) { return std::cos(2 * PI * k / count); }
double around_sin(int k, int count) { return std::sin(2 * PI * k / count); }

} // namespace

void mesh_sphere(double radius, int slices, int stacks)
{
    // Bands from the south pole up; each band a strip around the axis.
    for (int i = 0; i < stacks; i++) {
        const double low = -PI / 2 + PI * i / stacks;
        const double high = -PI / 2 + PI * (i + 1) / stacks;
        glBegin(GL_QUAD_STRIP);
        for (int k = 0; k <= slices; k++) {
            const double c = around_cos(k, slices), s = around_sin(k, slices);
            for (double latitude : {high, low}) {
                const double nx = c * std::cos(latitude), ny = s * std::cos(latitude), nz = std::sin(latitude);
                glNormal3d(nx, ny, nz);
                glVertex3d(radius * nx, radius * ny, radius * nz);
            }
        }
        glEnd();
    }
}

void mesh_cone(double base, double height, int slices, int stacks)
{
    const double side = std::hypot(base, height);
    const double normal_up = base / side, normal_out = height / side;
    for (int i = 0; i < stacks; i++) {
        const double z_low = height * i / stacks, z_high = height * (i + 1) / stacks;
        const double r_low = base * (1 - static_cast<double>(i) / stacks);
        const double r_high = base * (1 - static_cast<double>(i + 1) / stacks);
        glBegin(GL_QUAD_STRIP);
        for (int k = 0; k <= slices; k++) {
            const double c = around_cos(k, slices), s = around_sin(k, slices);
            glNormal3d(c * normal_out, s * normal_out, normal_up);
            glVertex3d(r_high * c, r_high * s, z_high);
            glVertex3d(r_low * c, r_low * s, z_low);
        }
        glEnd();
    }
    // The base, facing down.
    glBegin(GL_TRIANGLE_FAN);
    glNormal3d(0, 0, -1);
    glVertex3d(0, 0, 0);
    for (int k = slices; k >= 0; k--)
        glVertex3d(base * around_cos(k, slices), base * around_sin(k, slices), 0);
    glEnd();
}
