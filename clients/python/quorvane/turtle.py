"""A stand-in for Python's turtle module that draws on Quorvane's shared field.

    import quorvane.turtle as turtle      # or: python3 -m quorvane run prog.py

Turtle, Pen and RawTurtle are turtles of their own on the field, each over
its own connection; Screen() is the field. The module-level functions drive
one anonymous turtle, made on first use, and the screen. Coordinates are the
field's, (0, 0) in the middle and 256 to each edge; the floor is black, so
the pen starts white. Commands the field refuses (a move into another turtle,
a jump in battle mode) are shown on stderr, once for each method and reason,
and the program goes on.
What a shared field cannot do (clicks, keys, dialogs, shapes, undo) does
nothing and says so once on stderr.
"""

import heapq
import math
import sys
import time

from . import client, colors, fills
from .errors import Disconnected, Refused

__all__ = ["Turtle", "Pen", "RawTurtle", "RawPen", "Screen", "TurtleScreen", "Vec2D",
           "Terminator", "TurtleGraphicsError"]

_warned = set()
# A fill's commands go in pieces of this many: at most 400 pen pieces, fewer
# than the 512 the server keeps between two frames, and a frame or two each
# (a star of 36 points is about 5,000 commands).
FILL_LINES_AT_ONCE = 400


def _warn_once(key, message):
    if key not in _warned:
        _warned.add(key)
        print(f"quorvane.turtle: {message}", file=sys.stderr)


def _unavailable(name, what="does nothing on the shared field"):
    def method(*args, **kwargs):
        _warn_once(name, f"{name}() {what}")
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
        return tuple(x.position())
    return float(x[0]), float(x[1])


class _Color:
    """A colour as the program gave it: read back as its name, or as a tuple
    in the colour mode (at 8 bits, as a screen keeps it)."""

    def __init__(self, args, mode):
        try:
            self.rgb = colors.parse(args, mode)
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
    """The shared field, as a turtle-module program sees its screen."""

    def __init__(self):
        self._turtles = []
        self._colormode = 1.0
        self._mode = "standard"
        self._background = _Color(("black",), 1.0)
        self._pending_background = None
        self._tracer = 1
        self._delay = 10
        self._timers = []
        self._timer_order = 0

    # The turtles on this screen.

    def _add(self, turtle):
        self._turtles.append(turtle)
        if self._pending_background:
            turtle._paint_floor(self._pending_background, "bgcolor()")
            self._pending_background = None

    def turtles(self):
        return list(self._turtles)

    def _open_turtles(self):
        return [t for t in self._turtles if not t._closed]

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
        is 0 and angles turn clockwise. world is not available."""
        if mode is None:
            return self._mode
        mode = mode.lower()
        if mode not in ("standard", "logo", "world"):
            raise TurtleGraphicsError(f"no turtle-graphics mode {mode!r}")
        if mode == "world":
            _warn_once("mode-world", "mode('world') is drawn as mode('standard') in field units")
            mode = "standard"
        self._mode = mode
        self.reset()
        return None

    def bgcolor(self, *args):
        """The floor colour, for everybody on the field (it erases every trail)."""
        if not args:
            return self._background.value(self._colormode)
        self._background = _Color(args, self._colormode)
        rgb = self._background.rgb
        open_turtles = self._open_turtles()
        if open_turtles:
            open_turtles[0]._paint_floor(rgb, "bgcolor()")
        else:
            self._pending_background = rgb
        return None

    def tracer(self, n=None, delay=None):
        """Kept for programs that call it; the field shows every move."""
        if n is None:
            return self._tracer
        self._tracer = n
        if delay is not None:
            self._delay = delay
        return None

    def update(self):
        """Nothing to do: every move is on the field as soon as it is made."""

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
        """Runs the timers the program set until none is left, then returns:
        the drawing stays on the field."""
        while self._timers:
            due, _, fun = heapq.heappop(self._timers)
            time.sleep(max(0.0, due - time.monotonic()))
            fun()

    done = mainloop

    def exitonclick(self):
        self.mainloop()
        self.bye()

    def bye(self):
        """Closes every turtle's connection; the turtles stay as zombies."""
        for turtle in self._turtles:
            turtle.close()

    def clear(self):
        """Erases the floor (every trail on it) and resets the turtles."""
        self.reset()

    clearscreen = clear

    def reset(self):
        for turtle in self._open_turtles():
            turtle.reset()

    resetscreen = reset

    # The window, which is Quorvane's.

    def setup(self, width=None, height=None, startx=None, starty=None):
        """The field has its own window; nothing to set up."""

    def title(self, titlestring):
        _warn_once("title", "title() does nothing: the window belongs to Quorvane")

    def screensize(self, canvwidth=None, canvheight=None, bg=None):
        if bg is not None:
            self.bgcolor(bg)
        return (512, 512)

    def window_width(self):
        return 512

    def window_height(self):
        return 512

    def getshapes(self):
        return ["classic"]

    def textinput(self, title, prompt):
        _warn_once("textinput", "textinput() cannot ask on the shared field: it answers None")
        return None

    def numinput(self, title, prompt, default=None, minval=None, maxval=None):
        _warn_once("numinput", "numinput() cannot ask on the shared field: it answers the default")
        return default

    listen = _unavailable("listen")
    onkey = onkeyrelease = _unavailable("onkey")
    onkeypress = _unavailable("onkeypress")
    onclick = onscreenclick = _unavailable("onscreenclick")
    register_shape = addshape = _unavailable("register_shape")
    bgpic = _unavailable("bgpic")
    getcanvas = _unavailable("getcanvas")
    setworldcoordinates = _unavailable("setworldcoordinates")


_screen = None


def Screen():
    """The field (one for the whole program)."""
    global _screen
    if _screen is None:
        _screen = _Screen()
    return _screen


TurtleScreen = _Screen


class Turtle(client.Turtle):
    """A turtle of the turtle module, on its own connection to the field."""

    start_color = (1.0, 1.0, 1.0)  # white: the floor is black

    def __init__(self, shape="classic", undobuffersize=1000, visible=True):
        super().__init__()
        self._screen = Screen()
        self._fullcircle = 360.0
        self._pen = _Color(("white",), 1.0)
        self._fill = _Color(("white",), 1.0)
        self._fill_path = None
        self._poly = None
        self._visible = visible
        self._set_pen_color(self.start_color, "Turtle()")
        if self._screen.mode() == "logo":
            self.setheading(0)
        self._screen._add(self)

    def _on_refused(self, refusal):
        method = refusal.command.split("(")[0]
        _warn_once(("refused", method, refusal.reason),
                   f"{refusal}; the program goes on (further refusals of {method}() for this "
                   "reason are not shown)")

    def _color_mode(self):
        return self._screen.colormode()

    def colormode(self, mode=None):
        return self._screen.colormode(mode)

    # Angles in the program's unit and mode.

    def degrees(self, fullcircle=360.0):
        self._fullcircle = float(fullcircle)

    def radians(self):
        self._fullcircle = 2 * math.pi

    def _to_degrees(self, angle):
        return angle * 360.0 / self._fullcircle

    def _from_degrees(self, angle):
        return angle * self._fullcircle / 360.0

    def _standard(self, heading):
        """A heading of the program's mode in the field's degrees."""
        degrees = self._to_degrees(heading)
        return 90.0 - degrees if self._screen.mode() == "logo" else degrees

    def _in_mode(self, degrees):
        if self._screen.mode() == "logo":
            degrees = 90.0 - degrees
        return self._from_degrees(degrees % 360.0)

    def left(self, angle):
        super().left(self._to_degrees(angle))

    def right(self, angle):
        super().right(self._to_degrees(angle))

    def setheading(self, to_angle):
        super().setheading(self._standard(to_angle))

    def heading(self):
        return self._in_mode(super().heading())

    def towards(self, x, y=None):
        return self._in_mode(super().towards(*_point(x, y)))

    def circle(self, radius, extent=None, steps=None):
        super().circle(radius, None if extent is None else self._to_degrees(extent), steps)

    def home(self):
        self.goto(0, 0)
        self.setheading(0)

    def teleport(self, x=None, y=None, *, fill_gap=False):
        here = self.position()
        was_down = self.isdown()
        self.penup()
        self.goto(here[0] if x is None else x, here[1] if y is None else y)
        if was_down:
            self.pendown()

    # Where it is.

    def position(self):
        return Vec2D(*super().position())

    def goto(self, x, y=None):
        super().goto(*_point(x, y))

    def distance(self, x, y=None):
        return super().distance(*_point(x, y))

    # Colours with the turtle module's meaning.

    def pencolor(self, *args):
        if not args:
            return self._pen.value(self._color_mode())
        self._pen = _Color(args, self._color_mode())
        self._set_pen_color(self._pen.rgb, f"pencolor{args!r}")
        return None

    def fillcolor(self, *args):
        if not args:
            return self._fill.value(self._color_mode())
        self._fill = _Color(args, self._color_mode())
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
            return {"shown": self._visible, "pendown": self.isdown(),
                    "pencolor": self.pencolor(), "fillcolor": self.fillcolor(),
                    "pensize": self.pensize(), "speed": self.speed(),
                    "resizemode": "noresize", "stretchfactor": (1.0, 1.0), "outline": 1,
                    "tilt": 0.0}
        settings = dict(pen or {}, **pendict)
        setters = {"pendown": lambda v: self.pendown() if v else self.penup(),
                   "pencolor": self.pencolor, "fillcolor": self.fillcolor,
                   "pensize": self.pensize, "speed": self.speed,
                   "shown": lambda v: self.showturtle() if v else self.hideturtle()}
        for key, value in settings.items():
            if key in setters:
                setters[key](value)
        return None

    def reset(self):
        super().reset()
        self._pen = _Color(("white",), 1.0)
        self._fill = _Color(("white",), 1.0)
        self._fill_path = self._poly = None

    def write(self, arg, move=False, align="left", font=("Arial", 8, "normal")):
        if align != "left":
            _warn_once("align", "write() stamps text from the turtle to the right (align='left')")
        super().write(arg)
        if move:
            # About the width of the field's 12-pixel font.
            self.goto(self.xcor() + 7 * len(str(arg)), self.ycor())

    # Fills and polygons: the corners are where each move ended.

    def _moved(self):
        if self._fill_path is not None or self._poly is not None:
            here = tuple(self.position())
            for path in (self._fill_path, self._poly):
                if path is not None:
                    path.append(here)

    def filling(self):
        return self._fill_path is not None

    def begin_fill(self):
        self._fill_path = [tuple(self.position())]

    def end_fill(self):
        path, self._fill_path = self._fill_path, None
        if not path:
            return
        shape = fills.corners(path)
        if len(shape) < 3:
            return
        pieces = fills.fan_pieces(shape) if fills.is_convex(shape) else fills.even_odd_pieces(shape)
        if pieces is None:
            _warn_once("fill-shape", "end_fill(): this shape crosses itself too often to be "
                                     "filled; it keeps its outline")
            return
        self._draw_fill(pieces, path)

    def _draw_fill(self, pieces, path):
        was_down = self.isdown()
        lines = fills.fill_commands(pieces, self._fill.rgb)
        lines += [f"L {client.STYLE_LETTERS[self._style]}".rstrip(),
                  "K " + " ".join(client.number(c) for c in self._pen.rgb)]
        if was_down:
            # The fill covers half of the lines' width: draw them again on top.
            lines += fills.outline_commands(path) + ["P D"]
        for start in range(0, len(lines), FILL_LINES_AT_ONCE):
            if not all(reply.ok for reply in self._exchange(lines[start:start + FILL_LINES_AT_ONCE])):
                _warn_once("fill-refused", "end_fill() needs turtle graphics mode and room "
                                           "around the turtle; this fill is not complete")
                break
        self._pen_down = was_down

    def begin_poly(self):
        self._poly = [tuple(self.position())]

    def end_poly(self):
        self._frozen_poly, self._poly = tuple(self._poly or ()), None

    def get_poly(self):
        return getattr(self, "_frozen_poly", None)

    # Copies and owners.

    def clone(self):
        twin = type(self)()
        twin.penup()
        twin.goto(self.position())
        twin.setheading(self.heading())
        twin.pensize(self.pensize())
        twin._pen, twin._fill = self._pen, self._fill
        twin._set_pen_color(self._pen.rgb, "clone()")
        if self.isdown():
            twin.pendown()
        return twin

    def getturtle(self):
        return self

    getpen = getturtle

    def getscreen(self):
        return self._screen

    # What a shared field cannot do.

    def shape(self, name=None):
        if name is None:
            return "classic"
        _warn_once("shape", "shape() does nothing: Quorvane draws its own turtles")
        return None

    def stamp(self):
        _warn_once("stamp", "stamp() does nothing on the shared field")
        return 0

    def undobufferentries(self):
        return 0

    shapesize = turtlesize = _unavailable("shapesize")
    resizemode = _unavailable("resizemode")
    shearfactor = _unavailable("shearfactor")
    settiltangle = tiltangle = tilt = _unavailable("tilt")
    shapetransform = _unavailable("shapetransform")
    get_shapepoly = _unavailable("get_shapepoly")
    clearstamp = clearstamps = _unavailable("clearstamp")
    undo = _unavailable("undo")
    setundobuffer = _unavailable("setundobuffer")
    onclick = _unavailable("onclick")
    onrelease = _unavailable("onrelease")
    ondrag = _unavailable("ondrag")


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
    if _anonymous is None or _anonymous._closed:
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
