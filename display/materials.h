// Material colours for the fixed-function lighting, which stays on for the
// whole run: lit things set ambient and diffuse, flat things (trails, text,
// lines) set emission so that lighting leaves them as they are.
#pragma once

struct rgba {
    float r, g, b, a;
};

constexpr rgba NO_COLOR = {0, 0, 0, 0};
constexpr rgba NO_EMISSION = {0, 0, 0, 1};

void front_emission(rgba c);
void front_ambient_and_diffuse(rgba c);
// Emission and ambient-and-diffuse in one colour: what text and lines need,
// since a raster position or a line is coloured by lighting too.
void front_flat_color(rgba c);
void front_material(rgba diffuse, rgba ambient);
void front_and_back_material(rgba diffuse, rgba ambient);
