#!/usr/bin/env python3
"""Whether a change to the drawing keeps the picture: records the heaviest
fields of bench/heavy_fields.py (turtle graphics mode and battle mode, with
the maze's walls) with one build, replays each recording in the window with
two builds, and compares their captures of the same frames of its last
stretch (stepped to a frame at a time) in the top view and in the tilted
view, byte for byte.

    scripts/same_picture.py OLD_BINARY NEW_BINARY [FRAMES_APART]

Prints, for each capture that differs, how many pixels differ and by how much
at most, and ends with the count of captures that differ (exit status 1 when
any does). Captures that differ are kept under /tmp for a person to look at.
"""

import json
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "bench"))

RECORD_SECONDS = 3.0
CAPTURES_PER_VIEW = 8
FAST_KEYS = 3        # ] three times: the replay at 8 times its pace up to the last stretch
CATCH_UP = 150       # frames before the first capture at which the fast replay is paused


def record(binary, battle, path):
    import harness
    from heavy_fields import HeavyField
    harness.QUORVANE_BIN = binary
    heavy = HeavyField(battle, args=("--record", path))
    try:
        time.sleep(RECORD_SECONDS)
    finally:
        heavy.close()


def last_frames(program, where, apart):
    """Pauses the replay shown from its start on the first frame it captures:
    the recording's last stretch, past the filling of the field (and, for
    the battle field, its setting up in turtle graphics mode)."""
    import harness
    program.key("r")
    harness.wait_until(lambda: where()["frame"] == 1, what="the first frame")
    first = where()["frames"] - CAPTURES_PER_VIEW * apart
    for _ in range(FAST_KEYS):
        program.key("bracketright")
    program.key("space")
    harness.wait_until(lambda: not where()["paused"], what="the replay going")
    harness.wait_until(lambda: where()["frame"] >= first - CATCH_UP, timeout=120, what="the last stretch")
    program.key("space")
    harness.wait_until(lambda: where()["paused"], what="the pause")
    for _ in range(FAST_KEYS):
        program.key("bracketleft")
    if where()["frame"] > first:
        raise AssertionError("the replay ran past the first frame to capture")
    return first


def captures(binary, path, apart):
    """{(view, frame): capture bytes} of the recording replayed by binary."""
    import harness
    from web_client import WEB_PORT, get
    harness.QUORVANE_BIN = binary
    xvfb = harness.Xvfb()
    home = tempfile.mkdtemp(prefix="quorvane-picture-")
    program = harness.Program(xvfb.display, home, ["--replay", path, "--web-port", str(WEB_PORT)])
    shots = {}
    try:
        program.wait_for_port(WEB_PORT)
        where = lambda: json.loads(get("/replay"))
        program.key("space")
        harness.wait_until(lambda: where()["paused"], what="the pause")
        for view in ("top", "tilted"):
            if view == "tilted":
                program.key("3")
            first = last_frames(program, where, apart)
            for k in range(CAPTURES_PER_VIEW):
                target = first + k * apart
                while where()["frame"] < target:
                    shown = where()["frame"]
                    program.key("period")
                    harness.wait_until(lambda: where()["frame"] > shown, what="one step")
                time.sleep(0.05)   # the stepped frame drawn at least once
                shots[(view, where()["frame"])] = program.capture().data
    finally:
        program.stop()
        xvfb.stop()
    return shots


def compare(name, old, new):
    differing = 0
    for key in sorted(old):
        a, b = old[key], new.get(key)
        if b is None:
            print(f"{name} {key}: not captured by the new build")
            differing += 1
            continue
        if a == b:
            continue
        deltas = [abs(x - y) for x, y in zip(a, b) if x != y]
        pixels = sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])
        print(f"{name} {key}: {pixels} pixels differ, by {max(deltas)} levels at most")
        for build, data in (("old", a), ("new", b)):
            out = f"/tmp/same_picture_{name}_{key[0]}_{key[1]}_{build}.png"
            subprocess.run(["convert", "-size", "512x512", "-depth", "8", "rgb:-", out],
                           input=data, check=True)
        differing += 1
    return differing


def main():
    import common
    common.in_private_network()
    common.build_tools()
    old_bin, new_bin = (str(Path(b).resolve()) for b in sys.argv[1:3])
    apart = int(sys.argv[3]) if len(sys.argv) > 3 else 30
    folder = tempfile.mkdtemp(prefix="quorvane-recordings-")
    differing = 0
    for battle in (False, True):
        name = "battle" if battle else "graphics"
        path = os.path.join(folder, f"{name}.qvr")
        record(old_bin, battle, path)
        old = captures(old_bin, path, apart)
        new = captures(new_bin, path, apart)
        print(f"{name}: {len(old)} captures compared", flush=True)
        differing += compare(name, old, new)
    print(f"{differing} captures differ")
    sys.exit(1 if differing else 0)


if __name__ == "__main__":
    main()
