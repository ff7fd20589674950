// The operator's view values (see view_controls.h). Main thread only.
#include "core/view_controls.h"

#include "core/world.h"

namespace {

constexpr double HALF_TURN = 180;
constexpr double FULL_TURN = 360;

// Any nonzero value counts as on, so 2 also turns to 0.
int32_t toggled(int32_t v)
{
    return v == 0 ? 1 : 0;
}

} // namespace

void toggle_birds_eye()
{
    birds_eye = toggled(birds_eye);
}

void zoom_in()
{
    // From 55, eight steps reach 15 and further ones stay there.
    fov -= FOV_STEP;
    if (fov < FOV_MIN)
        fov = FOV_MIN;
}

void zoom_out()
{
    fov += FOV_STEP;
    if (fov > FOV_MAX)
        fov = FOV_MAX;
}

void rotate_view(double by)
{
    view_angle += by;
    // One correction is enough while by is at most a full turn either way: 180 + 2.5 gives 182.5,
    // then -177.5.
    if (view_angle > HALF_TURN)
        view_angle -= FULL_TURN;
    if (view_angle < -HALF_TURN)
        view_angle += FULL_TURN;
}

void toggle_help()
{
    help_shown = toggled(help_shown);
}

void show_help()
{
    help_shown = 1;
}

void hide_help()
{
    help_shown = 0;
}
