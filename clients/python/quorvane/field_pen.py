"""The one turtle on the field that draws for every turtle of a
turtle-module program.

Before it draws for one of the program's turtles it lifts its pen, goes to
that turtle's place and takes its colour and width, so each draws in its
own colour and width, in the order the program draws, while the program
takes one client record and one turtle slot however many turtles it makes.
Every move goes to a point the program's turtle computed, so positions and
headings are the program's own and nothing waits for a reply: the commands
go through a Pipeline. The server reads a client's commands 512 bytes a
frame, so each move is the shorter of a jump (J x y) and a step (G dx dy),
to a tenth of a unit, measured from where the server's own arithmetic put
the turtle, so the tenths never add up. Used by the program's thread only.
"""

import collections

from . import client, notices, pipeline
from .protocol import Events, hex_text, LABEL_BYTES

# What a turtle draws with: where it stands (field units), whether its pen
# is down, its colour (0..1) and its width.
PenState = collections.namedtuple("PenState", "at down rgb width")

# The floor shows a line as wide as the pen at least a pixel.
NARROWEST = 1.0
# Places closer than this are the same place: the moves' rounding.
SAME_PLACE = 0.051
# Styles as the L command names them: lines, and the polygon style of fills.
LINES, POLYGON = "", "S"
# Turns smaller than this are not shown (a tenth of a degree).
FACING_STEP = 0.1
# The floor's colour where the field cannot say (a server without Q H).
BLACK = (0.0, 0.0, 0.0)


def short(value, digits=3):
    """A number as a short command word, to `digits` decimals."""
    text = f"{value:.{digits}f}".rstrip("0").rstrip(".")
    return "0" if text in ("", "-0") else text


def color_line(rgb):
    return "K " + " ".join(short(c) for c in rgb)


class _FieldTurtle(client.Turtle):
    """The connection; a refused command is a notice, once per method and reason.
    A ghost (the live shapes' pen) takes no name and does not go home."""

    def __init__(self, on_refused, ghost):
        self._refused = on_refused
        super().__init__(name="" if ghost else None, home=not ghost)

    def _on_refused(self, refusal):
        self._refused(refusal)


class FieldPen:
    """ghost: the pen's turtle is a ghost (P G), which only draws: hidden,
    touching no turtle, its drawings gone with its connection."""

    def __init__(self, ghost=False):
        self._ghost = ghost
        self._turtle = None
        self._pipeline = None
        self._lost_jump = False
        self._hidden = False
        self._facing = 0.0       # the field turtle's heading: east after its start
        self.floor = BLACK
        self._forget_state()

    # The connection, made when the program's first turtle is.

    def connect(self):
        if self._turtle is None:
            self._turtle = _FieldTurtle(self._refused, self._ghost)
            self._pipeline = pipeline.Pipeline(self._turtle)
            self._at = tuple(self._turtle.position())
            self._down, self._rgb, self._width, self._style = True, client.SERVER_PEN, 1.0, LINES
            if self._ghost:
                self._turtle._send("P G")
                self._hidden, self._down = True, None
            floor = self._turtle.command("Q H").numbers()
            if len(floor) == 3:
                self.floor = tuple(floor)
        return self._turtle

    def connected(self):
        return self._turtle is not None and not self._turtle._closed

    def _refused(self, refusal):
        """A notice once per method and reason; the field turtle's place and
        pen are no longer known, so the next drawing takes them again."""
        method = refusal.command.split("(")[0]
        notices.once(("refused", method, refusal.reason),
                     f"{refusal}; the program goes on (further refusals of {method}() for this "
                     "reason are not shown)")
        self._forget_state()
        if refusal.reason == "turtle" and not self._lost_jump:
            # Jumps are refused while another turtle touches this one.
            self._lost_jump = True
            self._turtle._step_away()

    def _forget_state(self):
        self._at = self._rgb = self._width = self._down = self._style = None

    # Drawing for one of the program's turtles.

    def line(self, pen, to, call):
        """Moves the pen to the point `to`, drawing when it is down."""
        self._take(pen.at, pen.down, pen.rgb, pen.width, LINES, call)
        self._move(to, call)

    def fill(self, pieces, rgb, call):
        """Fills convex pieces of at most six corners each in the colour."""
        for piece in pieces:
            self._take(piece[0], False, rgb, self._width or NARROWEST, POLYGON, call, coloured=True)
            self._queue("P D", call)
            self._down = True
            for corner in piece[1:]:
                self._move(corner, call)
            self._queue("P U", call)
            self._down = False

    def outline(self, points, rgb, width, call):
        """A line through the points, in the colour and width."""
        self._take(points[0], True, rgb, width, LINES, call)
        for point in points[1:]:
            self._move(point, call)

    def text(self, pen, text, call):
        """Stamps text at the pen's place in its colour."""
        self._take(pen.at, False, pen.rgb, pen.width, LINES, call, coloured=True)
        data = "".join(ch if ch >= " " else " " for ch in str(text)).encode("latin-1", "replace")
        self._queue("S " + hex_text(data, LABEL_BYTES), call)

    def _take(self, at, down, rgb, width, style, call, coloured=False):
        """The field turtle goes to `at` and takes the pen: its colour and
        width only where they show (the pen down, or `coloured`)."""
        if down and max(abs(a - b) for a, b in zip(rgb, self.floor)) < 1 / 255:
            notices.once("floor-colour", f"{call} draws in the floor's own colour, which does not "
                         "show: the field's operator (or teacher) can start it with another floor, "
                         "as quorvane --background 255,255,255 for a white one")
        if self._at is None or max(abs(at[0] - self._at[0]), abs(at[1] - self._at[1])) > SAME_PLACE:
            if self._down is not False:
                self._queue("P U", call)
                self._down = False
            self._move(at, call)
        changed = False
        if not (down or coloured):
            rgb, width = self._rgb or rgb, self._width or width
        if self._style != style:
            self._queue(f"L {style}".rstrip(), call)
            self._style, changed = style, True
        if self._rgb != rgb:
            self._queue(color_line(rgb), call)
            self._rgb, changed = rgb, True
        width = max(NARROWEST, width)
        if self._width != width:
            self._queue(f"W {short(width)}", call)
            self._width, changed = width, True
        if down and (self._down is not True or changed):
            # Lowered again, the pen takes its colour and width from here on.
            self._queue("P D", call)
            self._down = True
        elif not down and self._down is not False:
            self._queue("P U", call)
            self._down = False

    def _move(self, to, call):
        """The shorter of a jump and a step to `to`; the place is then where
        the server's arithmetic (the same doubles as here) puts it. A move
        that would not leave the place is not sent."""
        jx, jy = short(to[0], 1), short(to[1], 1)
        if self._at is not None and (float(jx), float(jy)) == self._at:
            return
        # The place is taken before the line is queued: replies read while
        # it is queued may report a refusal, which forgets the place.
        if self._at is not None:
            gx, gy = short(to[0] - self._at[0], 1), short(to[1] - self._at[1], 1)
            if len(gx) + len(gy) < len(jx) + len(jy):
                self._at = (self._at[0] + float(gx), self._at[1] + float(gy))
                self._queue(f"G {gx} {gy}", call)
                return
        self._at = (float(jx), float(jy))
        self._queue(f"J {jx} {jy}", call)

    def _queue(self, line, call):
        self._pipeline.queue(line, call)

    # The floor and the field turtle.

    def paint_floor(self, rgb, call, own=1):
        """Paints the floor in this colour, which erases every drawing, only
        while this program (whose turtles on the field are `own`) has the
        field to itself and the field is not locked; otherwise says once that
        the shared field keeps its background. Whether it painted."""
        self.flush()
        if self._turtle.turtles() > own:
            notices.once("bgcolor-shared", f"{call}: the field is shared (other turtles are on it), so it "
                                           "keeps its background")
            return False
        if not self._turtle._send("H " + " ".join(short(c) for c in rgb)).ok:
            notices.once("bgcolor-locked", f"{call}: the field is locked, so it keeps its background")
            return False
        self.floor = tuple(float(short(c)) for c in rgb)
        return True

    def face(self, heading, call):
        """Turns the field turtle to the heading (degrees) of the turtle it
        draws for, so that it faces where that one does."""
        turn = (heading - self._facing + 180) % 360 - 180
        if abs(turn) >= FACING_STEP:
            self._queue(f"T L {short(turn, 1)}", call)
            self._facing += float(short(turn, 1))

    def show(self, shown, call):
        """Shows or hides the field turtle (P S, P H)."""
        if self._hidden == shown:
            self._hidden = not shown
            self._queue("P S" if shown else "P H", call)

    def erase_drawings(self, call):
        """Erases what the field turtle drew for this program; every other
        turtle's drawings stay (V)."""
        self._queue("V", call)

    def ask(self, line):
        """A command whose reply the caller reads, once every earlier reply is in."""
        self.flush()
        return self._turtle.command(line)

    def push(self):
        """Sends what waits without waiting for the replies."""
        if self._pipeline:
            self._pipeline.push()

    def flush(self):
        """Sends what waits and reads every reply: the field shows it all."""
        if self.connected():
            self._pipeline.flush()
            self._lost_jump = False

    def input_waiting(self):
        """Whether a reply since the last call said that the page sent something."""
        if not self.connected() or not self._turtle._events & Events.INPUT_WAITING:
            return False
        self._turtle._events &= ~Events.INPUT_WAITING
        return True

    def close(self):
        if self.connected():
            try:
                self.flush()
            finally:
                self._turtle.close()
