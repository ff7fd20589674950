// The sphere and the cone of the turtle models, built with plain GL for the
// offscreen frame: the toolkit's own solids need its window. Same shapes and
// subdivisions as the toolkit's, centred and oriented as they are, with
// outward normals and counter-clockwise front faces; their silhouettes may
// differ from the window's by a pixel at the edges.
#pragma once

// A sphere about the origin, its poles on the z axis.
void mesh_sphere(double radius, int slices, int stacks);
// A cone standing on the z = 0 plane, its base closed, its tip at z = height.
void mesh_cone(double base, double height, int slices, int stacks);
