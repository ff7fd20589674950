"""A stand-in for Python's turtle module that draws on Quorvane's shared field.

    import quorvane.turtle as turtle      # or: python3 -m quorvane run prog.py

Every Turtle (Pen, RawTurtle) of a program is drawn by the program's one
turtle on the field (quorvane.field_pen), so a program may make as many as
it likes, clones among them; Screen() is the field. Each turtle keeps its
own place, heading and pen, as the module does, and the field draws its
moves: while animation is on (tracer 1, speed 1 to 10) at the pace of the
module's own canvas, otherwise as fast as the field takes them, in batches
that need no reply each. Coordinates are the field's, (0, 0) in the middle
and 256 to each edge, unless setworldcoordinates() gives others. Commands
the field refuses are shown on stderr, once for each method and reason,
and the program goes on; so is what a shared field cannot do.
"""

import heapq
import math
import time

from . import colors, fills, live_shapes, notices, pacing, page_events, shapes, tk_standin
from .errors import Disconnected, Refused
from .field_pen import FieldPen, PenState
from .shapes import Shape

__all__ = ["Turtle", "Pen", "RawTurtle", "RawPen", "Screen", "TurtleScreen", "Vec2D",
           "Shape", "Terminator", "TurtleGraphicsError"]

START_PEN = "black"      # as the module's; on a black floor the field says so once
INPUT_POLL = 0.02        # how often a program waiting for its page asks for its events
SPEEDS = {"fastest": 0, "fast": 10, "normal": 6, "slow": 3, "slowest": 1}
# About the width of a letter of the field's 12-pixel font.
LETTER_WIDTH = 7


def _unavailable(name, what="does nothing on the shared field"):
    def method(*args, **kwargs):
        notices.once(name, f"{name}() {what}")
    method.__name__ = name
    method.__doc__ = f"Not available on the shared field: {name}() does nothing."
    return method


class Terminator(Exception):
    """Raised by Python's turtle module when its window was closed."""


class TurtleGraphicsError(Exception):
    """A wrong argument, as Python's turtle module reports it."""


class Vec2D(tuple):
    """A 2D vector, as the turtle module's positions are."""

    def __new__(cls, x, y):
        return tuple.__new__(cls, (x, y))

    def __add__(self, other):
        return Vec2D(self[0] + other[0], self[1] + other[1])

    def __sub__(self, other):
        return Vec2D(self[0] - other[0], self[1] - other[1])

    def __mul__(self, other):
        if isinstance(other, Vec2D):
            return self[0] * other[0] + self[1] * other[1]
        return Vec2D(self[0] * other, self[1] * other)

    def __rmul__(self, other):
        if isinstance(other, (int, float)):
            return Vec2D(self[0] * other, self[1] * other)
        return NotImplemented

    def __neg__(self):
        return Vec2D(-self[0], -self[1])

    def __abs__(self):
        return math.hypot(*self)

    def rotate(self, angle):
        """The vector turned counter-clockwise by angle degrees."""
        c, s = math.cos(math.radians(angle)), math.sin(math.radians(angle))
        return Vec2D(self[0] * c - self[1] * s, self[0] * s + self[1] * c)

    def __getnewargs__(self):
        return (self[0], self[1])

    def __repr__(self):
        return "(%.2f,%.2f)" % self


def _point(x, y=None):
    """A point from x, y, a pair or a turtle."""
    if y is not None:
        return float(x), float(y)
    if isinstance(x, Turtle):
        return x._x, x._y
    return float(x[0]), float(x[1])


class _Color:
    """A colour as the program gave it: read back as its name, or as a tuple
    in the colour mode (at 8 bits, as a screen keeps it)."""

    def __init__(self, args, mode):
        try:
            # The canvas keeps 8 bits of each component, rounded as Python
            # rounds (half to even): 1/6 is 42 there, not 43.
            self.rgb = tuple(round(c * 255) / 255 for c in colors.parse(args, mode))
        except (ValueError, TypeError) as error:
            raise TurtleGraphicsError(str(error)) from None
        given = args[0] if len(args) == 1 else None
        self.name = given if isinstance(given, str) and not given.startswith("#") else None

    def value(self, mode):
        if self.name:
            return self.name
        levels = tuple(round(c * 255) for c in self.rgb)
        return levels if mode == 255 else tuple(level / 255 for level in levels)


class _Screen:
    """The shared field, as a turtle-module program sees its screen. It
    keeps what the program's turtles drew, so that one of them can be erased
    and the rest drawn again."""

    def __init__(self):
        self._turtles = []
        self._colormode = 1.0
        self._mode = "standard"
        self._background = _Color(("black",), 1.0)
        self._background_asked = False
        self._tracer = 1
        self._delay = 10
        self._world = None          # (llx, lly, urx, ury) of setworldcoordinates
        self._timers = []
        self._timer_order = 0
        self._shapes = {name: Shape("polygon", corners) for name, corners in shapes.BUILT_IN.items()}
        self._marks = []            # (owner, draw) of every mark, in the order drawn
        self._redraw_due = False    # the world's units changed since the marks were drawn
        self._pacer = pacing.Pacer()
        self._pen = FieldPen()
        self._bindings = page_events.Bindings()
        self._live = []             # the shown turtles drawn in their shapes, oldest first
        self._live_shapes = None    # their pen, made for the first of them
        self._updates_seen = 0      # screen updates, of which tracer(n) shows every n-th

    # The turtles on this screen.

    def _add(self, turtle):
        if not self._pen.connected():
            self._pen.connect()
            if self._background_asked:
                self._pen.paint_floor(self._background.rgb, "bgcolor()")
            if self._bindings.any():
                self._bindings.open_page(self._pen)
        self._turtles.append(turtle)
        self._relive(turtle)

    def _relive(self, turtle):
        """A shown turtle is drawn in its shape, but for the program's first
        while it keeps the classic shape: the field's turtle model is that one."""
        first = bool(self._turtles) and self._turtles[0] is turtle
        live = turtle._visible and (turtle._shape != "classic" or not first)
        if live != (turtle in self._live):
            if live:
                self._live.append(turtle)
                self._live.sort(key=lambda t: t._order)
            else:
                self._live.remove(turtle)
        self._shown()

    def _shown(self):
        """The field turtle shows while the program's first turtle does, in the classic shape."""
        first = self._turtles[0] if self._turtles else None
        self._pen.show(first is not None and first._visible and first not in self._live,
                       "showturtle()")

    def _shape_update(self):
        """A screen update, as the canvas makes one after each step: with
        tracer on (every n-th with tracer n) the shapes show as they stand."""
        if self._tracer and (self._live or self._live_shapes):
            self._updates_seen += 1
            if self._updates_seen % self._tracer == 0:
                self._show_live()

    def _show_live(self):
        """The live shapes as they stand go to the field (without waiting for it)."""
        if self._live_shapes is None:
            if not self._live:
                return
            self._live_shapes = live_shapes.LiveShapes()
        self._live_shapes.show(tuple(t._live_state() for t in self._live))

    def _live_shown(self):
        """Waits until the field shows the live shapes as they stand."""
        self._show_live()
        if self._live_shapes:
            self._live_shapes.drawn()

    def _field(self):
        """The program's pen on the field, once the marks are drawn in the
        world's units of now."""
        if self._redraw_due:
            self._redraw_due = False
            self._redraw()
        return self._pen

    def turtles(self):
        return list(self._turtles)

    # Where world coordinates are on the field, and what is drawn there.

    def _to_world(self, x, y):
        if self._world is None:
            return (x, y)
        llx, lly, urx, ury = self._world
        return (llx + (x + 256) * (urx - llx) / 512, lly + (y + 256) * (ury - lly) / 512)

    def _to_field(self, x, y):
        if self._world is None:
            return (x, y)
        llx, lly, urx, ury = self._world
        return (-256 + (x - llx) * 512 / (urx - llx), -256 + (y - lly) * 512 / (ury - lly))

    def _scale(self):
        """Field units per world unit, along x and y."""
        if self._world is None:
            return (1.0, 1.0)
        llx, lly, urx, ury = self._world
        return (512 / (urx - llx), 512 / (ury - lly))

    def _mark(self, owner, draw):
        """Draws a mark (draw() draws it in the units of the moment) and
        keeps it, to draw it again."""
        self._field()
        self._marks.append((owner, draw))
        draw()

    def _erase(self, gone):
        """Erases the marks whose owner is gone(owner) and draws the rest again."""
        kept = [(owner, draw) for owner, draw in self._marks if not gone(owner)]
        if len(kept) < len(self._marks):
            self._marks = kept
            self._redraw()

    def _redraw(self):
        self._pen.erase_drawings("clear()")
        for _, draw in self._marks:
            draw()

    def _updates(self, count, speed):
        """The screen updates of one step of a turtle: with animation on the
        program waits as the canvas would."""
        self._shape_update()
        if pacing.animated(speed, self._tracer):
            self._pacer.updates(count, self._delay, self._pen.push)

    # Settings the turtles share.

    def colormode(self, cmode=None):
        if cmode is None:
            return self._colormode
        try:
            self._colormode = colors.checked_mode(cmode)
        except ValueError as error:
            raise TurtleGraphicsError(str(error)) from None
        return None

    def mode(self, mode=None):
        """standard: east is 0 and angles turn counter-clockwise; logo: north
        is 0 and angles turn clockwise; world: as standard, in the units of
        setworldcoordinates()."""
        if mode is None:
            return self._mode
        mode = mode.lower()
        if mode not in ("standard", "logo", "world"):
            raise TurtleGraphicsError(f"no turtle-graphics mode {mode!r}")
        self._mode = mode
        if mode != "world":
            self._world = None
        self.reset()
        return None

    def setworldcoordinates(self, llx, lly, urx, ury):
        """The field shows x from llx to urx and y from lly to ury; what was
        drawn is drawn again in the new units."""
        if self._mode != "world":
            self._mode = "world"
            self.reset()
        self._world = (float(llx), float(lly), float(urx), float(ury))
        # Drawn again once the program draws or waits: a zoom in a hundred
        # steps draws the last of them.
        self._redraw_due = bool(self._marks)

    def bgcolor(self, *args):
        """The floor colour, while this program has the field to itself and it
        is not locked (it erases every trail, and the program's are drawn
        again); a shared field keeps its background, and says so once."""
        if not args:
            return self._background.value(self._colormode)
        self._background = _Color(args, self._colormode)
        self._background_asked = True
        own = 1 + (self._live_shapes.on_field() if self._live_shapes else 0)
        if self._pen.connected() and self._pen.paint_floor(self._background.rgb, f"bgcolor{args!r}",
                                                           own):
            self._redraw_due = bool(self._marks)
            if self._live_shapes:
                self._live_shapes.repaint()
        return None

    def tracer(self, n=None, delay=None):
        """0: the field shows the drawing at update(); n: every n-th update;
        as fast as the field takes it unless n is 1 and speed 1 to 10."""
        if n is None:
            return self._tracer
        self._tracer = int(n)
        if delay is not None:
            self._delay = delay
        if self._tracer:
            self._field().push()
            self._show_live()
        return None

    def update(self):
        """Everything drawn so far is on the field when it returns; what the
        program's page sent meanwhile goes to its handlers."""
        self._field().flush()
        self._show_live()
        if self._bindings.waiting(self._pen):
            self._input()

    def _input(self):
        self._bindings.poll(self._pen, self._to_world, self._turtles)

    def delay(self, delay=None):
        if delay is None:
            return self._delay
        self._delay = delay
        return None

    # The program's end and its timers.

    def ontimer(self, fun, t=0):
        """Calls fun after t milliseconds, while mainloop() or done() runs."""
        self._timer_order += 1
        heapq.heappush(self._timers, (time.monotonic() + t / 1000, self._timer_order, fun))

    def mainloop(self):
        """Runs the timers the program set and hands the page's clicks and
        keys to its handlers, until there are neither timers nor handlers
        (or bye()); the drawing stays on the field."""
        self.update()
        self._live_shown()
        while self._timers or (self._bindings.any() and self._pen.connected()):
            if self._timers and self._timers[0][0] <= time.monotonic():
                heapq.heappop(self._timers)[2]()
                continue
            self.update()
            self._input()
            wait = self._timers[0][0] - time.monotonic() if self._timers else INPUT_POLL
            time.sleep(max(0.0, min(wait, INPUT_POLL)))
        self.update()
        self._live_shown()

    done = mainloop

    def exitonclick(self):
        self.mainloop()
        self.bye()

    def bye(self):
        """Sends what waits and closes the connection; the turtle stays as a
        zombie, its drawings too, but the live shapes go."""
        self._field().close()
        if self._live_shapes:
            self._live_shapes.close()

    def clear(self):
        """Erases what the program's turtles drew and forgets the turtles."""
        global _anonymous
        self._erase(lambda owner: True)
        self._turtles = []
        self._live = []
        if self._pen.connected():
            self._shown()
        self._show_live()
        _anonymous = None

    clearscreen = clear

    def reset(self):
        """Erases what the program's turtles drew and takes each home."""
        self._erase(lambda owner: True)
        for turtle in self._turtles:
            turtle._start()
        self._shape_update()

    resetscreen = reset

    # Shapes.

    def register_shape(self, name, shape=None):
        """A shape by name: a Shape, a polygon (its corners) or, without
        one, an image file, which the field cannot show."""
        if shape is None:
            notices.once("image-shape", f"register_shape({name!r}): image shapes are "
                                        "stamped as squares on the shared field")
            shape = Shape("polygon", shapes.BUILT_IN["square"])
        elif not isinstance(shape, Shape):
            shape = Shape("polygon", shape)
        self._shapes[name] = shape

    addshape = register_shape

    def getshapes(self):
        return sorted(self._shapes)

    # The window, which is Quorvane's.

    def setup(self, width=None, height=None, startx=None, starty=None):
        """The field has its own window, 512 by 512: nothing to set up."""
        if width is not None or height is not None:
            notices.once("setup", "setup(): the field's window is Quorvane's, 512 by 512; "
                                  "its size stays")

    def title(self, titlestring):
        notices.once("title", "title() does nothing: the window belongs to Quorvane")

    def screensize(self, canvwidth=None, canvheight=None, bg=None):
        if bg is not None:
            self.bgcolor(bg)
        return (512, 512)

    def window_width(self):
        return 512

    def window_height(self):
        return 512

    def textinput(self, title, prompt):
        """Asks on the terminal; None when its input has ended (a cancel)."""
        self.update()
        self._live_shown()
        try:
            return input(f"{title}: {prompt} ")
        except EOFError:
            return None

    def numinput(self, title, prompt, default=None, minval=None, maxval=None):
        """Asks on the terminal for a number from minval to maxval; an empty
        answer is the default, an ended input None."""
        while True:
            answer = self.textinput(title, prompt + (f" [{default}]" if default is not None else ""))
            if answer is None:
                return None
            if not answer.strip() and default is not None:
                return float(default)
            try:
                number = float(answer)
            except ValueError:
                print("Not a number; try again.")
                continue
            if (minval is None or number >= minval) and (maxval is None or number <= maxval):
                return number
            print(f"The number must be from {minval} to {maxval}; try again.")

    # Clicks and keys, from the program's page in a browser.

    def _bind(self, table, key, fun):
        self._bindings.bind(table, key, fun)
        if fun is not None and self._pen.connected():
            self._bindings.open_page(self._pen)

    def onscreenclick(self, fun, btn=1, add=None):
        """fun(x, y) for a click on the field, at the world point clicked."""
        self._bind(self._bindings.screen_clicks, btn, fun)

    onclick = onscreenclick

    def onkeyrelease(self, fun, key):
        """fun() when the key is let go on the page."""
        self._bind(self._bindings.key_releases, key, fun)

    onkey = onkeyrelease

    def onkeypress(self, fun, key=None):
        """fun() when the key (any key without one) is pressed on the page."""
        self._bind(self._bindings.key_presses, key, fun)

    def listen(self, xdummy=None, ydummy=None):
        """The page sends its keys whenever it has them: nothing to do."""

    bgpic = _unavailable("bgpic")
    getcanvas = _unavailable("getcanvas")


_screen = None


def Screen():
    """The field (one for the whole program)."""
    global _screen
    if _screen is None:
        _screen = _Screen()
    return _screen


def TurtleScreen(canvas=None):
    """A screen on a canvas of the program's own: there is only the field."""
    if canvas is not None:
        notices.once("screen", "TurtleScreen(canvas): a second canvas cannot be on the shared "
                               "field; its turtles draw on the field")
    return Screen()


TK = tk_standin.toolkit(lambda: Screen().mainloop())


class _Stamp:
    """The owner of one stamp's marks."""

    def __init__(self, turtle, number):
        self.turtle = turtle
        self.number = number


class Turtle:
    """A turtle of the turtle module: its own place, heading and pen, drawn
    by the program's turtle on the field."""

    _stamps_made = 0
    _made = 0

    def __init__(self, shape="classic", undobuffersize=1000, visible=True):
        Turtle._made += 1
        self._order = Turtle._made
        self._screen = Screen()
        self._fullcircle = 360.0
        self._speed = 3
        self._visible = visible
        self._shape = shape
        self._hops = True           # moves are shown in hops (not inside a circle)
        self._handlers = {}         # ("click" | "drag" | "release", button) -> fun(x, y)
        self._frozen_poly = None
        self._coloured = (None, ())  # (what it was made of, _coloured_shape())
        self._start()
        self._screen._add(self)

    def _start(self):
        """Home, facing the mode's 0, with the start pen and no stamps."""
        self._x = self._y = 0.0
        self._heading = 90.0 if self._screen.mode() == "logo" else 0.0
        self._down = True
        self._pen = _Color((START_PEN,), 1.0)
        self._fill = _Color((START_PEN,), 1.0)
        self._width = 1.0
        self._stretch, self._tilt = (1.0, 1.0, 1), 0.0
        self._stamps = []
        self._fill_path = self._poly = None

    # What the field needs to draw for this turtle.

    def _field_at(self):
        return self._screen._to_field(self._x, self._y)

    def _field_pen(self, at=None):
        return PenState(self._field_at() if at is None else at, self._down, self._pen.rgb, self._width)

    def _field_heading(self):
        """The heading as the field shows it (world units may stretch one axis)."""
        sx, sy = self._screen._scale()
        h = math.radians(self._heading)
        return math.degrees(math.atan2(math.sin(h) * sy, math.cos(h) * sx))

    # Moving: each move ends where the program computes it.

    def _go(self, x, y, call):
        screen = self._screen
        start, pen = (self._x, self._y), self._field_pen()
        self._x, self._y = x, y
        hops = 1
        if self._hops and pacing.animated(self._speed, screen._tracer):
            hops = pacing.move_updates(math.dist(pen.at, self._field_at()), self._speed)
        here = start
        for k in range(1, hops + 1):
            to = (x, y) if k == hops else (start[0] + (x - start[0]) * k / hops,
                                           start[1] + (y - start[1]) * k / hops)
            if pen.down:
                screen._mark(self, lambda a=here, b=to: self._line(a, b, pen, call))
            else:
                self._line(here, to, pen, call)
            # Its shape shows at each hop.
            here = self._x, self._y = to
            screen._updates(1, self._speed)
        self._moved()

    def _line(self, start, end, pen, call):
        """From one world point to another, in the world's units of the moment."""
        screen = self._screen
        screen._field().line(pen._replace(at=screen._to_field(*start)), screen._to_field(*end), call)

    def _turned(self, degrees):
        self._heading += degrees
        steps = 1
        if self._hops and pacing.animated(self._speed, self._screen._tracer):
            steps = pacing.turn_updates(degrees, self._speed)
        self._screen._updates(steps, self._speed)
        if steps > 1 and self._visible:
            # Animated, the field turtle turns as this one does, at the end
            # of the canvas's steps.
            self._screen._field().face(self._field_heading(), f"left({degrees})")

    def forward(self, distance):
        h = math.radians(self._heading)
        self._go(self._x + distance * math.cos(h), self._y + distance * math.sin(h),
                 f"forward({distance})")

    def back(self, distance):
        h = math.radians(self._heading)
        self._go(self._x - distance * math.cos(h), self._y - distance * math.sin(h),
                 f"back({distance})")

    def left(self, angle):
        self._turned(self._to_degrees(angle))

    def right(self, angle):
        self._turned(-self._to_degrees(angle))

    def goto(self, x, y=None):
        x, y = _point(x, y)
        self._go(x, y, f"goto({x}, {y})")

    def setx(self, x):
        self.goto(x, self._y)

    def sety(self, y):
        self.goto(self._x, y)

    def setheading(self, to_angle):
        self._turned((self._standard(to_angle) - self._heading + 180) % 360 - 180)

    def home(self):
        self.goto(0, 0)
        self.setheading(0)

    def teleport(self, x=None, y=None, *, fill_gap=False):
        down, self._down = self._down, False
        self._go(self._x if x is None else float(x), self._y if y is None else float(y),
                 "teleport()")
        self._down = down

    def circle(self, radius, extent=None, steps=None):
        """An arc of the given radius, its centre radius units to the left,
        extent (a full circle when None) long, in steps straight pieces (as
        many as the module draws when None). Its pieces are not animated,
        as on the module's canvas."""
        extent = self._fullcircle if extent is None else float(extent)
        degrees = self._to_degrees(extent)
        if steps is None:
            steps = 1 + int(min(11 + abs(radius) / 6.0, 59.0) * abs(degrees) / 360.0)
        turn = degrees / steps
        length = 2.0 * radius * math.sin(math.radians(turn / 2))
        if radius < 0:
            length, turn = -length, -turn
        self._hops = False
        try:
            self._turned(turn / 2)
            for _ in range(steps):
                self.forward(length)
                self._turned(turn)
            self._turned(-turn / 2)
        finally:
            self._hops = True

    # Where it is.

    def position(self):
        return Vec2D(self._x, self._y)

    pos = position

    def xcor(self):
        return self._x

    def ycor(self):
        return self._y

    def heading(self):
        return self._in_mode(self._heading)

    def towards(self, x, y=None):
        x, y = _point(x, y)
        return self._in_mode(math.degrees(math.atan2(y - self._y, x - self._x)))

    def distance(self, x, y=None):
        x, y = _point(x, y)
        return math.hypot(x - self._x, y - self._y)

    # Angles in the program's unit and mode.

    def degrees(self, fullcircle=360.0):
        self._fullcircle = float(fullcircle)

    def radians(self):
        self._fullcircle = 2 * math.pi

    def _to_degrees(self, angle):
        return angle * 360.0 / self._fullcircle

    def _standard(self, heading):
        """A heading of the program's mode in counter-clockwise degrees from east."""
        degrees = self._to_degrees(heading)
        return 90.0 - degrees if self._screen.mode() == "logo" else degrees

    def _in_mode(self, degrees):
        if self._screen.mode() == "logo":
            degrees = 90.0 - degrees
        return (degrees % 360.0) * self._fullcircle / 360.0

    # The pen.

    def pendown(self):
        self._down = True

    def penup(self):
        self._down = False

    def isdown(self):
        return self._down

    def pensize(self, width=None):
        if width is None:
            return self._width
        self._width = float(width)
        return None

    def colormode(self, mode=None):
        return self._screen.colormode(mode)

    def pencolor(self, *args):
        if not args:
            return self._pen.value(self._screen.colormode())
        self._pen = _Color(args, self._screen.colormode())
        self._looks()
        return None

    def fillcolor(self, *args):
        if not args:
            return self._fill.value(self._screen.colormode())
        self._fill = _Color(args, self._screen.colormode())
        self._looks()
        return None

    def color(self, *args):
        """color(): (pen, fill); color(c): both; color(pen, fill); color(r, g, b)."""
        if not args:
            return self.pencolor(), self.fillcolor()
        if len(args) == 2:
            self.pencolor(args[0])
            self.fillcolor(args[1])
        else:
            self.pencolor(*args)
            self.fillcolor(*args)
        return None

    def pen(self, pen=None, **pendict):
        if pen is None and not pendict:
            return {"shown": self._visible, "pendown": self._down,
                    "pencolor": self.pencolor(), "fillcolor": self.fillcolor(),
                    "pensize": self._width, "speed": self._speed,
                    "resizemode": "noresize", "stretchfactor": self._stretch[:2],
                    "outline": self._stretch[2], "tilt": self._tilt}
        setters = {"pendown": lambda v: self.pendown() if v else self.penup(),
                   "pencolor": self.pencolor, "fillcolor": self.fillcolor,
                   "pensize": self.pensize, "speed": self.speed,
                   "shown": lambda v: self.showturtle() if v else self.hideturtle()}
        for key, value in dict(pen or {}, **pendict).items():
            if key in setters:
                setters[key](value)
        return None

    def speed(self, speed=None):
        """0 (fastest: no animation) or 1 (slowest) to 10 (fast)."""
        if speed is None:
            return self._speed
        speed = SPEEDS.get(speed, speed)
        self._speed = int(round(speed)) if 0.5 < speed < 10.5 else 0
        return None

    # Erasing.

    def _mine(self, owner):
        return owner is self or getattr(owner, "turtle", None) is self

    def clear(self):
        """Erases this turtle's drawings and stamps; the others stay."""
        self._screen._erase(self._mine)
        self._stamps = []

    def reset(self):
        """Erases this turtle's drawings and takes it home with the start pen."""
        self.clear()
        self._start()
        self._looks()

    # Marks of the library's own: text, dots, fills and stamps.

    def write(self, arg, move=False, align="left", font=("Arial", 8, "normal")):
        """Stamps the text at the turtle, in the pen colour."""
        text = str(arg)
        width = LETTER_WIDTH * len(text)
        shift = {"center": width / 2, "right": width}.get(align, 0) / self._screen._scale()[0]
        at, pen, screen = (self._x - shift, self._y), self._field_pen(), self._screen
        screen._mark(self, lambda: screen._field().text(
            pen._replace(at=screen._to_field(*at), down=False), text, f"write({text!r})"))
        if move:
            self.goto(at[0] + width / self._screen._scale()[0], self._y)

    def dot(self, size=None, *color):
        """A round dot of diameter size (by default a little wider than the
        pen) in the pen colour or the colour given."""
        if size is None:
            size = max(self._width + 4, 2 * self._width)
        rgb = _Color(color, self._screen.colormode()).rgb if color else self._pen.rgb
        at, screen = (self._x, self._y), self._screen

        def dot_marks():
            shape = fills.round_dot(screen._to_field(*at), size)
            screen._field().fill(fills.fan_pieces(shape), rgb, f"dot({size})")
        screen._mark(self, dot_marks)
        self._screen._updates(1, self._speed)

    def _moved(self):
        here = (self._x, self._y)
        for path in (self._fill_path, self._poly):
            if path is not None:
                path.append(here)

    def filling(self):
        return self._fill_path is not None

    def begin_fill(self):
        self._fill_path = [(self._x, self._y)]

    def end_fill(self):
        path, self._fill_path = self._fill_path, None
        if path:
            self._fill_shape(self, path, self._fill.rgb,
                             (self._pen.rgb, self._width) if self._down else None, "end_fill()")

    def _fill_shape(self, owner, world_path, fill_rgb, outline, call):
        """Fills the shape through the world points in fill_rgb, by the
        even-odd rule, and draws its outline (colour, width) unless None."""
        screen = self._screen

        def fill_marks():
            path = [screen._to_field(*p) for p in world_path]
            if len(fills.corners(path)) < 3:
                return
            pieces = fills.filled_pieces(path)
            if pieces is None:
                notices.once("fill-shape", "end_fill(): this shape crosses itself too often to "
                                           "be filled; it keeps its outline")
                pieces = []
            field = screen._field()
            field.fill(pieces, fill_rgb, call)
            if outline is not None:
                # The fill covers half of the lines' width: draw them again on top.
                field.outline(path, *outline, call)
        screen._mark(owner, fill_marks)

    def begin_poly(self):
        self._poly = [(self._x, self._y)]

    def end_poly(self):
        self._frozen_poly, self._poly = tuple(self._poly or ()), None

    def get_poly(self):
        return self._frozen_poly

    # Shapes and stamps.

    def shape(self, name=None):
        if name is None:
            return self._shape
        if name not in self._screen._shapes:
            raise TurtleGraphicsError(f"There is no shape named {name}")
        self._shape = name
        self._looks()
        return None

    def shapesize(self, stretch_wid=None, stretch_len=None, outline=None):
        """(stretch across, stretch along, outline width) without arguments."""
        if stretch_wid is None and stretch_len is None and outline is None:
            return self._stretch
        across, along, width = self._stretch
        if stretch_wid is not None:
            across = along = stretch_wid
        if stretch_len is not None:
            along = stretch_len
        if outline is not None:
            width = outline
        self._stretch = (across, along, width)
        self._looks()
        return None

    turtlesize = shapesize

    def tilt(self, angle):
        self._tilt += self._to_degrees(angle)
        self._looks()

    def settiltangle(self, angle):
        self._tilt = self._to_degrees(angle)
        self._looks()

    def tiltangle(self, angle=None):
        if angle is None:
            return self._tilt * self._fullcircle / 360.0
        self.settiltangle(angle)
        return None

    def _coloured_shape(self):
        """(corners in the shape's own units, fill, outline) of each polygon
        of the turtle's shape, in its colours where the shape has none; kept
        while they stay, since live shapes ask at every screen update."""
        shape, mode = self._screen._shapes[self._shape], self._screen.colormode()
        key = (shape, self._fill.rgb, self._pen.rgb, mode)
        if self._coloured[0] != key:
            self._coloured = (key, tuple(
                (corners, self._fill.rgb if fill is None else _Color((fill,), mode).rgb,
                 self._pen.rgb if outline is None else _Color((outline,), mode).rgb)
                for corners, fill, outline in shape.parts()))
        return self._coloured[1]

    def _shape_parts(self):
        """(corners on the field, fill, outline) of each polygon of the
        turtle's shape where it stands."""
        at, heading = self._field_at(), self._field_heading()
        return [(shapes.placed(corners, at, heading, self._stretch[:2], self._tilt), fill, outline)
                for corners, fill, outline in self._coloured_shape()]

    def _live_state(self):
        """What the live shapes draw of this turtle (live_shapes.Look)."""
        return live_shapes.Look(self._coloured_shape(), self._field_at(), self._field_heading(),
                                self._stretch, self._tilt)

    def _looks(self):
        """The turtle's picture changed: a screen update shows it."""
        self._screen._relive(self)
        self._screen._shape_update()

    def get_shapepoly(self):
        """The shape's corners, stretched and tilted, in screen pixels."""
        parts = self._screen._shapes[self._shape].parts()
        if not parts:
            return None
        return tuple(shapes.placed(parts[0][0], (0, 0), 90.0, self._stretch[:2], self._tilt))

    def stamp(self):
        """Leaves the turtle's shape on the floor, in its colours and
        heading; returns the stamp's id for clearstamp()."""
        Turtle._stamps_made += 1
        stamp = _Stamp(self, Turtle._stamps_made)
        for placed, fill, outline in self._shape_parts():
            world = [self._screen._to_world(*p) for p in placed]
            self._fill_shape(stamp, world + world[:1], fill, (outline, self._stretch[2]),
                             "stamp()")
        self._stamps.append(stamp)
        self._screen._updates(1, self._speed)
        return stamp.number

    def clearstamp(self, stampid):
        self._screen._erase(lambda owner: isinstance(owner, _Stamp) and owner.number == stampid)
        self._stamps = [s for s in self._stamps if s.number != stampid]

    def clearstamps(self, n=None):
        """All stamps, the first n, or the last -n."""
        if n is None:
            gone = self._stamps
        elif n >= 0:
            gone = self._stamps[:n]
        else:
            gone = self._stamps[n:]
        gone = set(gone)
        self._screen._erase(lambda owner: owner in gone)
        self._stamps = [s for s in self._stamps if s not in gone]

    # Visibility.

    def hideturtle(self):
        self._visible = False
        self._looks()

    def showturtle(self):
        self._visible = True
        self._looks()

    def isvisible(self):
        return self._visible

    # Copies and owners.

    def clone(self):
        """A new turtle where this one is, with its heading, pen, colours and shape."""
        twin = object.__new__(type(self))
        twin.__dict__.update(self.__dict__)
        twin._stamps = []
        twin._handlers = {}
        twin._fill_path = None if self._fill_path is None else list(self._fill_path)
        twin._poly = None if self._poly is None else list(self._poly)
        Turtle._made += 1
        twin._order = Turtle._made
        self._screen._turtles.append(twin)
        twin._looks()
        return twin

    def getturtle(self):
        return self

    getpen = getturtle

    def getscreen(self):
        return self._screen

    def undobufferentries(self):
        return 0

    def resizemode(self, rmode=None):
        if rmode is None:
            return "user" if self._stretch != (1.0, 1.0, 1) else "noresize"
        return None

    shearfactor = _unavailable("shearfactor")
    shapetransform = _unavailable("shapetransform")
    undo = _unavailable("undo")
    setundobuffer = _unavailable("setundobuffer")
    # Clicks on this turtle, from the program's page.

    def _bind(self, kind, fun, btn):
        bindings = self._screen._bindings
        bindings.bind(self._handlers, (kind, btn), fun)
        if self not in bindings.turtles:
            bindings.turtles.append(self)
        if fun is not None:
            bindings.open_page(self._screen._pen)

    def onclick(self, fun, btn=1, add=None):
        """fun(x, y) for a click on this turtle's shape."""
        self._bind("click", fun, btn)

    def onrelease(self, fun, btn=1, add=None):
        """fun(x, y) when the button that went down on this turtle is let go."""
        self._bind("release", fun, btn)

    def ondrag(self, fun, btn=1, add=None):
        """fun(x, y) while the mouse moves with the button held that went down on this turtle."""
        self._bind("drag", fun, btn)

    def _outline(self):
        """The turtle's shape on the field, as a click finds it."""
        parts = self._screen._shapes[self._shape].parts()
        corners = parts[0][0] if parts else shapes.BUILT_IN["circle"]
        return shapes.placed(corners, self._field_at(), self._field_heading(), self._stretch[:2],
                             self._tilt)

    fd = forward
    bk = backward = back
    lt = left
    rt = right
    setpos = setposition = goto
    seth = setheading
    pd = down = pendown
    pu = up = penup
    width = pensize
    ht = hideturtle
    st = showturtle


class RawTurtle(Turtle):
    """A turtle on a given screen; there is only the field."""

    def __init__(self, canvas=None, shape="classic", undobuffersize=1000, visible=True):
        super().__init__(shape, undobuffersize, visible)


Pen = Turtle
RawPen = RawTurtle

# The module-level functions: the anonymous turtle's methods and the screen's.

_anonymous = None


def getturtle():
    """The anonymous turtle of the module-level functions, made on first use."""
    global _anonymous
    if _anonymous is None:
        _anonymous = Turtle()
    return _anonymous


getpen = getturtle

_TURTLE_FUNCTIONS = [
    "back", "backward", "begin_fill", "begin_poly", "bk", "circle", "clear", "clearstamp",
    "clearstamps", "clone", "color", "degrees", "distance", "dot", "down", "end_fill",
    "end_poly", "fd", "fillcolor", "filling", "forward", "get_poly", "get_shapepoly",
    "getscreen", "goto", "heading", "hideturtle", "home", "ht", "isdown", "isvisible",
    "left", "lt", "onclick", "ondrag", "onrelease", "pd", "pen", "pencolor", "pendown",
    "pensize", "penup", "pos", "position", "pu", "radians", "right", "reset", "resizemode",
    "rt", "seth", "setheading", "setpos", "setposition", "settiltangle", "setundobuffer",
    "setx", "sety", "shape", "shapesize", "shapetransform", "shearfactor", "showturtle",
    "speed", "st", "stamp", "teleport", "tilt", "tiltangle", "towards", "turtlesize",
    "undo", "undobufferentries", "up", "width", "write", "xcor", "ycor",
]
_SCREEN_FUNCTIONS = [
    "addshape", "bgcolor", "bgpic", "bye", "clearscreen", "colormode", "delay", "done",
    "exitonclick", "getcanvas", "getshapes", "listen", "mainloop", "mode", "numinput",
    "onkey", "onkeypress", "onkeyrelease", "onscreenclick", "ontimer", "register_shape",
    "resetscreen", "screensize", "setup", "setworldcoordinates", "textinput", "title",
    "tracer", "turtles", "update", "window_height", "window_width",
]


def _module_function(name, owner, cls):
    """A module-level function that calls owner()'s method name."""
    def function(*args, **kwargs):
        return getattr(owner(), name)(*args, **kwargs)
    function.__name__ = name
    function.__doc__ = getattr(cls, name).__doc__
    return function


for _name in _TURTLE_FUNCTIONS:
    globals()[_name] = _module_function(_name, getturtle, Turtle)
for _name in _SCREEN_FUNCTIONS:
    globals()[_name] = _module_function(_name, Screen, _Screen)
__all__ += _TURTLE_FUNCTIONS + _SCREEN_FUNCTIONS + ["getturtle", "getpen", "Disconnected",
                                                    "Refused"]
