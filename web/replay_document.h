// The /replay document while a recording plays back (--replay): where the
// replay stands, for the viewer's time line. Without a replay the path is
// nothing special and gets the viewer page, as every unknown path does.
#pragma once

#include "web/document.h"

// {"frame":N,"frames":N,"tick":N,"time":S,"duration":S,"paused":B,"speed":X,"ended":B};
// takes the world lock itself.
document replay_json();
