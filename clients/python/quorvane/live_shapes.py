"""The turtles' shapes as the program shows them, drawn live on the field.

The field draws one turtle model for a program; the other turtles the
program shows (and its first one once it has a shape of its own) are drawn
here, in their shapes, colours, stretch and heading, by a second connection
of the program's whose turtle is a ghost (P G): it only draws, so it never
bumps into the program's pen or anyone else. A redraw erases what the ghost
drew (V) and draws every shape again; the field takes 512 bytes of it a
frame, some four shapes, so a redraw costs a frame for every four shapes.

The program hands over its shapes at each of its screen updates and goes
on; a thread of this module's draws the newest of them once the last redraw
is on the field, so shapes are redrawn at most once a frame and the program
waits for them only where it wants them seen (drawn()). The ghost's drawings
go with its connection, so the shapes vanish when the program ends, however
it ends, as the turtles of a canvas go with its window.

Threads: show, repaint, drawn and close are called by the program's
thread; the drawing thread owns the connection. They share the scene and
its counts, under the condition's lock.
"""

import collections
import threading

from . import fills, notices, shapes
from .errors import Disconnected
from .field_pen import FieldPen

# One turtle as it looks: its shape's polygons (corners in the shape's own
# units, fill, outline), where it stands and its heading on the field, its
# stretch (across, along, outline width) and tilt. The program hands these
# over; the drawing thread places the corners.
Look = collections.namedtuple("Look", "polygons at heading stretch tilt")

CALL = "a turtle's shape"
# How long the program waits at most for its shapes to be on the field.
LONGEST_DRAWN_WAIT = 10.0


def draw_look(pen, look):
    """A turtle's shape where it stands: each polygon filled, then outlined."""
    for corners, fill, outline in look.polygons:
        if len(corners) < 2:
            continue
        path = shapes.placed(corners, look.at, look.heading, look.stretch[:2], look.tilt)
        path.append(path[0])
        pieces = fills.filled_pieces(path)
        if pieces:
            pen.fill(pieces, fill, CALL)
        pen.outline(path, outline, look.stretch[2], CALL)


class LiveShapes:
    def __init__(self):
        self._changed = threading.Condition()
        self._scene = ()        # the Look of each turtle shown, the lowest first
        self._wanted = 0        # scenes handed over
        self._drawn = 0         # the scene on the field is the one of this count
        self._closing = False
        self._ended = False     # the thread has stopped
        self._connected = None  # whether the ghost's connection was made, once tried
        self.redraws = 0        # redraws on the field so far (what bench/live_shapes.py counts)
        self._thread = threading.Thread(target=self._run, name="quorvane live shapes", daemon=True)
        self._thread.start()

    def show(self, scene):
        """The turtles' Looks as they stand; drawn soon unless they are what was asked last."""
        with self._changed:
            if scene != self._scene:
                self._scene = scene
                self._wanted += 1
                self._changed.notify_all()

    def repaint(self):
        """The floor was painted over: the shapes are drawn again."""
        with self._changed:
            self._wanted += 1
            self._changed.notify_all()

    def drawn(self):
        """Waits until the shapes last handed over are on the field."""
        with self._changed:
            self._changed.wait_for(lambda: self._ended or self._drawn == self._wanted,
                                   LONGEST_DRAWN_WAIT)

    def on_field(self):
        """How many turtles the live shapes have on the field (0 or 1), once
        their connection was tried."""
        with self._changed:
            self._changed.wait_for(lambda: self._connected is not None, LONGEST_DRAWN_WAIT)
            return int(bool(self._connected) and not self._ended)

    def close(self):
        """The shapes go: the ghost's connection ends, and its drawings with it."""
        with self._changed:
            self._closing = True
            self._changed.notify_all()
        self._thread.join(LONGEST_DRAWN_WAIT)

    def _run(self):
        pen = FieldPen(ghost=True)
        try:
            pen.connect()
            with self._changed:
                self._connected = True
                self._changed.notify_all()
            while True:
                with self._changed:
                    self._changed.wait_for(lambda: self._closing or self._drawn != self._wanted)
                    if self._closing:
                        break
                    scene, wanted = self._scene, self._wanted
                pen.erase_drawings(CALL)
                for look in scene:
                    draw_look(pen, look)
                pen.flush()
                with self._changed:
                    self._drawn = wanted
                    self.redraws += 1
                    self._changed.notify_all()
        except (Disconnected, OSError) as error:
            notices.once("live-shapes", f"the turtles' shapes cannot be shown on the field: {error}")
        finally:
            with self._changed:
                self._ended = True
                self._connected = bool(self._connected)
                self._changed.notify_all()
            try:
                pen.close()
            except (Disconnected, OSError):
                pass
