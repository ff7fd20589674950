"""The size of a recording (--record) of the heaviest fields, in each mode:
the file's growth over a timed stretch of the full field, set against the
budget of 50 MB for ten minutes; and the frames the field shows meanwhile,
against the timer's rate, since the recording's copy of each frame is made
inside the frame.

    bench/run recording                            # 60 s of each field
    QUORVANE_RECORD_SECONDS=600 bench/run recording  # the full ten minutes
"""

import os
import time
from pathlib import Path

from common import TIMER_RATE, report
from heavy_fields import HeavyField

BUDGET_MB = 50.0           # ten minutes of the heaviest field
TEN_MINUTES = 600.0
SECONDS = float(os.environ.get("QUORVANE_RECORD_SECONDS", "60"))


def recording_figures(battle):
    heavy = None
    try:
        # The recording's file lives in the field's fresh home.
        heavy = HeavyField(battle, args=["--record", "field.qvr"])
        path = Path(heavy.field.home) / "field.qvr"
        size0, frames0, t0 = path.stat().st_size, heavy.field.frames(), time.monotonic()
        time.sleep(SECONDS)
        size1, frames1, t1 = path.stat().st_size, heavy.field.frames(), time.monotonic()
        rate = (size1 - size0) / (t1 - t0)
        ten_minutes_mb = rate * TEN_MINUTES / 1e6
        frames = frames1 - frames0
        note = (f"{SECONDS:.0f} s measured: {(size1 - size0) / 1e6:.1f} MB, "
                f"{(size1 - size0) / max(1, frames):.0f} bytes a frame")
        report(f"recording of the heaviest field, 10 minutes ({heavy.describe()})", BUDGET_MB, "MB budget",
               ten_minutes_mb, "MB taken", 1.0, note)
        report(f"heaviest field frames while recording ({heavy.describe()})", frames / (t1 - t0), "frames/s",
               TIMER_RATE, "timer/s", 0.98)
    finally:
        if heavy:
            heavy.close()


BENCHMARKS = [
    ("recording-graphics", lambda: recording_figures(False)),
    ("recording-battle", lambda: recording_figures(True)),
]
