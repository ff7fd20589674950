// The floor picture for readers outside the display: after a frame has
// changed floor_texture, its texels are read back and published to
// core/floor_image.h, where the web viewer's /floor takes them.
#pragma once

// Reads floor_texture back and publishes it. Main thread, GL context current,
// after the frame's drawing has been rendered.
void floor_readback();
