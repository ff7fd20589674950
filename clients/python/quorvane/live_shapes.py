"""The turtles' shapes as the program shows them, drawn live on the field.

The field draws one turtle model for a program; the other turtles the
program shows (and its first one once it has a shape of its own) are drawn
here, in their shapes, colours, stretch and heading, by two more
connections of the program's whose turtles are ghosts (P G): they only
draw, so they never bump into the program's pen or anyone else. They take
turns: a redraw draws every shape on the ghost that shows nothing, then
erases (V) the other's. The field takes 512 bytes (64 commands) of a client
a frame, some four shapes, so a redraw costs a frame for every four shapes,
during which the old shapes and the new both show; none is ever missing.

The program hands over its shapes at each of its screen updates and goes
on; a thread of this module's draws the newest of them once the last redraw
is on the field, so shapes are redrawn at most once a frame and the program
waits for them only where it wants them seen (drawn()). A ghost's drawings
go with its connection, so the shapes vanish when the program ends, however
it ends, as the turtles of a canvas go with its window.

Threads: show, repaint, drawn, on_field and close are called by the
program's thread; the drawing thread owns the connections. They share the
scene and its counts, under the condition's lock.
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
        self._ghosts = None     # how many connections the shapes have, once both were tried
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
        """How many turtles the live shapes have on the field (0 to 2), once
        their connections were tried."""
        with self._changed:
            self._changed.wait_for(lambda: self._ended or self._ghosts is not None,
                                   LONGEST_DRAWN_WAIT)
            return 0 if self._ended else self._ghosts or 0

    def close(self):
        """The shapes go: the ghost's connection ends, and its drawings with it."""
        with self._changed:
            self._closing = True
            self._changed.notify_all()
        self._thread.join(LONGEST_DRAWN_WAIT)

    def _run(self):
        # Two ghosts take turns: the new shapes are drawn whole by the one
        # that shows nothing, then the other's are erased, so no shape is
        # ever missing, only the old and the new both there for the frames
        # of a redraw. Where the field takes one connection only, that one
        # erases and draws again, and shapes past its first receive are
        # missing for a frame or two.
        ghosts, front = [], None
        try:
            ghosts.append(self._ghost())
            while True:
                with self._changed:
                    self._changed.wait_for(lambda: self._closing or self._drawn != self._wanted)
                    if self._closing:
                        break
                    scene, wanted = self._scene, self._wanted
                back = ghosts[1] if len(ghosts) == 2 and ghosts[0] is front else ghosts[0]
                if back is front:
                    back.erase_drawings(CALL)
                for look in scene:
                    draw_look(back, look)
                back.flush()
                if front is not None and front is not back:
                    front.erase_drawings(CALL)
                    front.flush()
                front = back
                with self._changed:
                    self._drawn = wanted
                    self.redraws += 1
                    self._changed.notify_all()
                if self._ghosts is None:
                    self._second_ghost(ghosts)
        except (Disconnected, OSError) as error:
            notices.once("live-shapes", f"the turtles' shapes cannot be shown on the field: {error}")
        finally:
            with self._changed:
                self._ended = True
                self._changed.notify_all()
            for ghost in ghosts:
                try:
                    ghost.close()
                except (Disconnected, OSError):
                    pass

    @staticmethod
    def _ghost():
        ghost = FieldPen(ghost=True)
        ghost.connect()
        return ghost

    def _second_ghost(self, ghosts):
        """The second ghost, made once the first shapes show, so that they come no later."""
        try:
            ghosts.append(self._ghost())
        except (Disconnected, OSError):
            notices.once("live-shapes-one", "the field takes one connection fewer than the turtles' "
                         "shapes ask for: while they are drawn again, some may be missing for a frame")
        with self._changed:
            self._ghosts = len(ghosts)
            self._changed.notify_all()
