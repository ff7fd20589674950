// The floor picture for readers outside the display: after a frame has
// changed floor_texture, its texels are read back and published to
// core/floor_image.h, where the web viewer's /floor takes them.
#pragma once

// After every frame, with whether it changed the floor: reads floor_texture
// back and publishes it when that is due (floor_readback_due). Main thread,
// GL context current, after the frame's drawing has been rendered.
void floor_readback(bool changed);
