"""Connects (exit 3 when it cannot, printing the reason, the cause and the
message on stderr); with the argument "step", prints "ready", waits for a
line on stdin, takes one step and prints "done" (exit 4 when the step fails,
printing why)."""
import sys

import quorvane

try:
    t = quorvane.Turtle(home=False)
except quorvane.Disconnected as error:
    print(f"{error.reason} {error.cause}: {error}", file=sys.stderr)
    sys.exit(3)
if sys.argv[1:] == ["step"]:
    print("ready", flush=True)
    sys.stdin.readline()
    try:
        t.forward(1)
    except (quorvane.Disconnected, TimeoutError) as error:
        print(error, file=sys.stderr)
        sys.exit(4)
    print("done")
t.close()
