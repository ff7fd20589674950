"""quorvane.Turtle: one connection to Quorvane's turtle server and the turtle
it drives.

Every method sends its command and waits for the reply, so a program never
gets ahead of the field and never reads another command's reply. Motion and
pen methods take one displayed frame each (the server paces them to the frame
rate, 100 a second). The names follow Python's turtle module where it has one,
with its conventions: the turtle starts at (0, 0) facing east with the pen
down, angles are degrees counter-clockwise. Quorvane's own commands have
plain names (fire, radar, coins ...). A command the field refuses raises
Refused; a connection that ends raises Disconnected.
"""

import collections
import math
import sys
import time

from . import colors, fills, options, protocol, refusal
from .errors import Disconnected, Refused
from .protocol import Events, number

# What the range sensor sees ahead.
NOTHING, TURTLE, DRONE, OBSTACLE, WALL = range(5)

Radar = collections.namedtuple("Radar", "bearing team")
Seen = collections.namedtuple("Seen", "kind team")
Proximity = collections.namedtuple("Proximity", "left front right")
Board = collections.namedtuple("Board", "time text")

FIELD_EDGE = 256.0
STEP_AWAY = 30.0           # how far a turtle moves to leave one it touches
# How far from a jump's target the turtle looks closer when it cannot tell
# from afar whether the target is free: never exactly on the target, where
# another turtle's centre may be.
HAIR = 0.001
START_SENSOR_RANGE = 20.0  # what the server gives a new turtle
JUMP_WALL_CLEARANCE = 10.0
BATTLE_TURN = 3.0          # the largest turn battle mode allows
MAX_DRONES = 10
# A hit followed within this time by the end of the connection means the
# turtle died: its dying takes half a second.
DYING_SECONDS = 3.0
SERVER_PEN = (1.0, 0.0, 0.0)  # a new turtle's pen colour
STYLE_LETTERS = {"lines": "", "points": "P", "polygon": "S", "curve": "B"}


def circle_steps(radius, extent):
    """How many straight steps draw a circle arc of this radius and extent
    (degrees): enough to look round, few enough to be quick, since every
    step takes one frame."""
    return 1 + int(min(11 + abs(radius) / 6.0, 59.0) * abs(extent) / 360.0)


def _alias(name):
    def call(self, *args, **kwargs):
        return getattr(self, name)(*args, **kwargs)
    call.__name__ = name
    call.__doc__ = f"The same as {name}()."
    return call


def _article(what):
    return ("an " if what[0] in "aeiou" else "a ") + what


class Turtle:
    """A turtle on the shared field, driven over its own connection."""

    start_color = SERVER_PEN  # the pen reset() returns to
    start_width = 1.0

    def __init__(self, host=None, port=None, name=None, home=True, timeout=None, class_code=None):
        """Connects (host and port default to QUORVANE_HOST and QUORVANE_PORT,
        then 127.0.0.1:2222) and sends the class code first when there is
        one (class_code, else QUORVANE_CLASS_CODE). A reply is waited for
        timeout seconds (else QUORVANE_TIMEOUT, else for ever; past 10 s
        stderr says so). A connection closed at once raises Disconnected
        whose cause says why, as far as can be told. With home, in turtle
        graphics mode, the turtle goes to (0, 0), faces east and lowers its
        pen; where (0, 0) is taken it says so on stderr and stays where it
        was born."""
        self.host = options.host(host)
        self.port = options.port(port)
        self._closed = False
        self._events = Events.NONE
        self._blocked_by = None   # the contact the server reports only once
        self._last_hit = None
        self._sensor_range = START_SENSOR_RANGE
        self._pen_down = False
        self._pen_color = SERVER_PEN
        self._pen_width = 1.0
        self._style = "lines"
        self._colormode = 1.0
        self._drones = 0
        self._visible = True
        self._speed = 3
        try:
            self._conn = protocol.Connection(self.host, self.port, options.timeout(timeout))
        except OSError as error:
            raise Disconnected("unreachable", f"cannot connect to Quorvane at "
                                              f"{self.host}:{self.port}: {error}") from None
        code = options.class_code(class_code)
        local = self._conn.local_address()
        try:
            replies = self._conn.exchange(([f"A {code}"] if code else []) + ["."])
        except (protocol.Closed, protocol.ProtocolError) as error:
            self._conn.close()
            self._closed = True
            if isinstance(error, protocol.ProtocolError) and not error.line.startswith("HTTP/"):
                raise
            cause, message = (refusal.wrong_port(self.host, self.port) if isinstance(error, protocol.ProtocolError)
                              else refusal.explain(self.host, self.port, local, bool(code)))
            raise Disconnected("rejected", message, cause) from None
        self._collect(replies)
        # Only a client still without a turtle gets ERR for ".": the field
        # wants a class code, and this one was wrong or missing.
        if not replies[-1].ok:
            self._conn.close()
            self._closed = True
            raise Disconnected("class_code", f"Quorvane at {self.host}:{self.port} refused the class "
                               "code in QUORVANE_CLASS_CODE" if code else
                               f"Quorvane at {self.host}:{self.port} wants a class code: set "
                               "QUORVANE_CLASS_CODE to the code your teacher gave")
        given = options.name(name)
        if given:
            self.name(given)
        if home:
            self._start_home()

    # The exchange of lines, and what replies tell.

    def _exchange(self, lines):
        self._send_only(lines)
        return self._receive_only(len(lines))

    def _send_only(self, lines):
        """Sends command lines; their replies are read by _receive_only, in order."""
        if self._closed:
            raise Disconnected("ended", "this program closed the turtle's connection (close())")
        self._on_connection(self._conn.send, lines)

    def _receive_only(self, count):
        replies = self._on_connection(self._conn.receive, count)
        self._collect(replies)
        return replies

    def _on_connection(self, step, argument):
        try:
            return step(argument)
        except protocol.Closed:
            self._closed = True
            self._conn.close()
            raise self._disconnected() from None

    def _collect(self, replies):
        for reply in replies:
            self._events |= reply.events
            if reply.events & Events.GOT_HIT:
                self._last_hit = time.monotonic()
            for bit, what in protocol.CONTACTS:
                if reply.events & bit:
                    self._blocked_by = what

    def _disconnected(self):
        if self._last_hit is not None and time.monotonic() - self._last_hit < DYING_SECONDS:
            return Disconnected("died", "the turtle died (it was hit) and Quorvane closed "
                                        "its connection")
        return Disconnected("ended", "Quorvane closed the connection: the operator removed "
                                     "the turtles or stopped the program (or the turtle died)")

    def _send(self, line):
        return self._exchange([line])[0]

    def _query(self, line):
        """The numbers of a query's answer."""
        return self._send(line).numbers()

    def _do(self, line, call, replies=None):
        """Runs a command (or takes its reply from replies) and reports a
        refusal; returns the reply."""
        reply = replies if replies is not None else self._send(line)
        if reply.ok:
            self._succeeded(line)
        else:
            self._on_refused(Refused(call, *self._why(line, reply)))
        return reply

    def _succeeded(self, line):
        letter = line[0]
        if letter in "FB" or (letter == "T" and line[2] in "LR" and float(line[4:]) != 0):
            self._blocked_by = None  # as the server clears its contact latches
        if letter in "FBJG":
            self._moved()

    def _on_refused(self, refusal):
        """What a refusal does: this class raises it."""
        raise refusal

    def _moved(self):
        """Called after every move that succeeded."""

    def _why(self, line, reply):
        """(reason, explanation) for a command the server refused."""
        letter = line[0]
        for bit, what in protocol.CONTACTS:
            if reply.events & bit:
                return what, "blocked by " + _article(what)
        if letter in "FB" and self._blocked_by:
            return self._blocked_by, "blocked by " + _article(self._blocked_by)
        if not self._query("Q A")[0]:
            return "dead", "the turtle is dead"
        if letter == "X" or (letter in "FBT" and self._in_battle_mode()):
            if self._query("Q S")[0] < 1:
                return "no_score", "the turtle's score is 0 (in battle mode moving and " \
                                   "turning need 1 or more, and firing always does)"
        if letter in "JG":
            return self._why_jump(line)
        if letter == "O":
            if line[2:3] == "B":
                return "bank_empty", "the bank holds fewer than 10 coins, or the field is locked"
            if line[2:3] == "X":
                return "bank_empty", "the bank is empty, or the field is locked"
            return "no_coins", "the turtle carries no coins"
        if letter == "D" and self._drones >= MAX_DRONES:
            return "drone_limit", "this turtle has launched 10 drones already"
        if letter in "DR":
            return "field_full", "there is no free place on the field (30 turtles at most), " \
                                 "or the field is locked or allows this turtle no more launches"
        if letter == "N":
            return "name_taken", "another turtle on this field has that name"
        return "refused", f"Quorvane answered {reply.line!r}"

    def _why_jump(self, line):
        if self._in_battle_mode():
            return "battle_mode", "not allowed in battle mode"
        x, y = (float(word) for word in line.split()[1:3])
        if line[0] == "G":
            here = self._query("Q P")
            x, y = here[0] + x, here[1] + y
        if max(abs(x), abs(y)) > FIELD_EDGE - JUMP_WALL_CLEARANCE:
            return "wall", "the target is off the field or too near its edge (walls are solid)"
        return "turtle", "another turtle touches this one (a turtle in contact cannot jump), " \
                         "or the target is too near a wall"

    def _in_battle_mode(self):
        """Facing a direction is refused only in battle mode, and a refused
        face answers with the position. In graphics mode the heading is
        turned back, exactly."""
        heading = self._query("Q D")[0]
        if self._send("T E").text:
            return True
        if heading:
            self._send(f"T L {number(heading)}")
            self._blocked_by = None
        return False

    def _start_home(self):
        if self._send("T E").text:
            return  # battle mode: the turtle stays as it was born
        if self._target_taken(0, 0) or not self._send("J 0 0").ok:
            here = self._query("Q P")
            print(f"quorvane: (0, 0) is taken; this turtle starts at ({here[0]:.1f}, "
                  f"{here[1]:.1f})", file=sys.stderr)
        self.pendown()

    def _target_taken(self, x, y):
        """Whether another turtle stands within 20 of (x, y). A jump does not
        look where it lands, and a turtle that lands on another cannot jump
        again (nor, on its very centre, ever move apart from it); so the
        range sensor looks first, from here towards the point, which costs
        one frame and moves nothing. What it sees may only lie on the way:
        then the turtle looks closer."""
        nearest, heading, here = self._exchange(["Q R 1", "Q D", "Q P"])
        if not nearest.ok:
            return False  # no other turtle on the field
        heading, here = heading.numbers()[0], here.numbers()
        distance = math.hypot(x - here[0], y - here[1])
        if distance == 0:
            return False
        # Turned back by the same angle, not faced: battle mode clamps both
        # turns alike, and facing is refused there.
        turn = (math.degrees(math.atan2(y - here[1], x - here[0])) - heading + 180) % 360 - 180
        seen = self._exchange([f"T L {number(turn)}", f"E {number(distance)}", "Q F",
                               f"E {number(self._sensor_range)}", f"T L {number(-turn)}"])[2]
        self._blocked_by = None  # as turns clear the server's contact latches
        if int(seen.numbers()[0]) == NOTHING:
            return False
        return self._taken_close_by(x, y, here, heading)

    def _taken_close_by(self, x, y, here, heading):
        """The closer look: the turtle goes, pen up, to a point a hair from
        (x, y), where a move of length 0 is refused when another turtle is
        within 20, and comes back, pen and heading as they were."""
        if self._send("T E").text:
            return False  # battle mode, where jumps are refused anyway
        away = math.hypot(here[0] - x, here[1] - y)
        near = (x + (here[0] - x) / away * HAIR, y + (here[1] - y) / away * HAIR)
        lift = ["P U"] if self._pen_down else []
        replies = self._exchange(lift + [fills.jump_line(near), "F 0"])
        taken = replies[-2].ok and not replies[-1].ok
        if taken:
            self._step_away()
        self._exchange([fills.jump_line(here), "T E", f"T L {number(heading)}"]
                       + (["P D"] if self._pen_down else []))
        self._blocked_by = None
        return taken

    def _step_away(self):
        """Leaves a turtle this one touches: a move away from a turtle's
        centre is never blocked by it, and the radar's bearing is within 20
        degrees of that centre."""
        nearest = self._send("Q R 1")
        if nearest.ok:
            self._exchange([f"T L {number(nearest.numbers()[0] + 180)}",
                            f"F {number(STEP_AWAY)}", "T E"])
        self._blocked_by = None

    # Moving and turning.

    def forward(self, distance):
        """Moves forward; refused (Refused) when something is in the way."""
        self._do(f"F {number(distance)}", f"forward({distance})")

    def back(self, distance):
        self._do(f"B {number(distance)}", f"back({distance})")

    def left(self, angle):
        """Turns counter-clockwise by angle degrees."""
        self._do(f"T L {number(angle)}", f"left({angle})")

    def right(self, angle):
        self._do(f"T R {number(angle)}", f"right({angle})")

    def goto(self, x, y=None):
        """Jumps to the point, drawing a straight line with the pen down.
        Refused where another turtle stands within 20 of the point (two
        turtles that overlap cannot jump), and in battle mode."""
        if y is None:
            x, y = x
        call = f"goto({x}, {y})"
        if self._target_taken(x, y):
            self._on_refused(Refused(call, "turtle", f"({x:g}, {y:g}) is taken: another "
                                     "turtle stands within 20 of it, and a turtle landing "
                                     "there could not jump away again"))
            return
        self._do(f"J {number(x)} {number(y)}", call)

    def setx(self, x):
        self.goto(x, self.ycor())

    def sety(self, y):
        self.goto(self.xcor(), y)

    def setheading(self, to_angle):
        """Faces the direction to_angle (degrees, 0 east, 90 north). In
        battle mode, which allows no facing and turns of 3 degrees at most,
        it turns there in steps, one frame each."""
        call = f"setheading({to_angle})"
        faced, turned = self._exchange(["T E", f"T L {number(to_angle)}"])
        if not self._do(f"T L {number(to_angle)}", call, turned).ok or not faced.text:
            return
        heading = self._query("Q D")[0]
        left = (to_angle - heading + 180) % 360 - 180
        while left:
            step = max(-BATTLE_TURN, min(BATTLE_TURN, left))
            if not self._do(f"T L {number(step)}", call).ok:
                return
            left -= step

    def home(self):
        """Goes to (0, 0) and faces east."""
        self.goto(0, 0)
        self.setheading(0)

    def circle(self, radius, extent=None, steps=None):
        """An arc of a circle of the given radius whose centre lies radius
        units to the left (to the right for a negative radius), extent
        degrees long (a full circle when None), drawn in steps straight
        pieces (by default as many as the size needs)."""
        extent = 360.0 if extent is None else float(extent)
        steps = circle_steps(radius, extent) if steps is None else max(1, int(steps))
        turn = extent / steps
        length = 2.0 * radius * math.sin(math.radians(turn / 2))
        if radius < 0:
            length, turn = -length, -turn
        call = f"circle({radius}, {extent})"
        # Each turn travels with the step that follows it: one frame per step.
        first = turn / 2
        for _ in range(steps):
            lines = [f"T L {number(first)}", f"F {number(length)}"]
            for line, reply in zip(lines, self._exchange(lines)):
                self._do(line, call, reply)
            first = turn
        self._do(f"T L {number(turn / 2)}", call)

    # Where it is.

    def position(self):
        """(x, y) as the server reports it, to six decimals."""
        x, y = self._position_query("position()")
        return (x, y)

    def _position_query(self, call):
        reply = self._send("Q P")
        if not reply.ok:
            self._on_refused(Refused(call, "dead", "the turtle is dead"))
        return reply.numbers()

    def xcor(self):
        return self.position()[0]

    def ycor(self):
        return self.position()[1]

    def heading(self):
        """The heading in degrees, 0 to 360."""
        return self._query("Q D")[0] % 360

    def distance(self, x, y=None):
        if y is None:
            x, y = x
        here = self.position()
        return math.hypot(x - here[0], y - here[1])

    def towards(self, x, y=None):
        """The heading from here to the point, 0 to 360 degrees."""
        if y is None:
            x, y = x
        here = self.position()
        return math.degrees(math.atan2(y - here[1], x - here[0])) % 360

    # The pen.

    def pendown(self):
        self._do("P D", "pendown()")
        self._pen_down = True

    def penup(self):
        self._do("P U", "penup()")
        self._pen_down = False

    def isdown(self):
        return self._pen_down

    def pensize(self, width=None):
        """Sets the pen width, or returns it."""
        if width is None:
            return self._pen_width
        self._do(f"W {number(width)}", f"pensize({width})")
        self._pen_width = float(width)
        return None

    def _color_mode(self):
        return self._colormode

    def colormode(self, mode=None):
        """1.0: colour components 0..1; 255: 0..255. Returns it without an argument."""
        if mode is None:
            return self._colormode
        self._colormode = colors.checked_mode(mode)
        return None

    def pencolor(self, *color):
        """Sets the pen colour from a name, '#rrggbb', (r, g, b) or r, g, b,
        or returns it as (r, g, b) in the colour mode."""
        if not color:
            return colors.in_mode(self._pen_color, self._color_mode())
        self._set_pen_color(colors.parse(color, self._color_mode()), f"pencolor{color!r}")
        return None

    def _set_pen_color(self, rgb, call):
        self._pen_setting("K " + " ".join(number(c) for c in rgb), call)
        self._pen_color = rgb

    def _pen_setting(self, line, call):
        """A colour command. The floor blends each line from the colour its
        start point was reached with, so with the pen down the pen is
        lowered again, which records the colour at the current point: the
        next line is wholly in it (a brush is lifted first, in a frame of
        its own, so that it finishes its stroke)."""
        if not self._pen_down:
            self._do(line, call)
            return
        if self._style == "curve":
            self._do("P U", call)
        lines = [line, "P D"]
        for each, reply in zip(lines, self._exchange(lines)):
            self._do(each, call, reply)

    def line_style(self, style=None):
        """Quorvane's trail styles: lines, points, polygon or curve (a brush).
        Returns the style without an argument."""
        if style is None:
            return self._style
        if style not in STYLE_LETTERS:
            raise ValueError(f"style is one of {', '.join(STYLE_LETTERS)}")
        self._do(f"L {STYLE_LETTERS[style]}".rstrip(), f"line_style({style!r})")
        self._style = style
        return None

    def dot(self, size=None, *color):
        """A round dot of diameter size (by default a little wider than the
        pen) in the pen colour or the colour given, where the turtle stands:
        a polygon filled by jumps around the spot, after which the turtle is
        back with its pen as it was. Jumps make it refused in battle mode and
        beside another turtle."""
        if size is None:
            size = max(self._pen_width + 4, 2 * self._pen_width)
        call = f"dot({size})"
        rgb = colors.parse(color, self._color_mode()) if color else self._pen_color
        here = tuple(self._position_query(call))
        fan = fills.fan_commands(fills.round_dot(here, size), rgb) + [fills.jump_line(here)]
        lines = fan + self._pen_restore_lines()
        replies = self._exchange(lines)
        refused = [(line, reply) for line, reply in zip(lines, replies) if not reply.ok]
        if refused:
            if not replies[len(fan) - 1].ok:  # left beside another turtle
                self._step_away()
                self._send(fills.jump_line(here))
            line, reply = refused[0]
            self._do(line, call, reply)

    def _pen_restore_lines(self):
        """The commands that give the turtle back its style and pen colour
        after a drawing of the library's own, pen up, and lower the pen if
        it was down."""
        return ([f"L {STYLE_LETTERS[self._style]}".rstrip(),
                 "K " + " ".join(number(c) for c in self._pen_color)]
                + (["P D"] if self._pen_down else []))

    def write(self, text, move=False, align="left", font=None):
        """Stamps text on the floor at the turtle, in the pen colour, from the
        turtle to the right (at most 127 bytes; align and font are not
        available on the field)."""
        text = "".join(ch if ch >= " " else " " for ch in str(text))
        self._do("S " + protocol.hex_text(text.encode("latin-1", "replace"), protocol.LABEL_BYTES),
                 f"write({text!r})")

    def clear(self):
        """Erases this turtle's drawings; every other turtle's stay (V)."""
        self._do("V", "clear()")

    def clear_floor(self):
        """Erases the whole floor: every turtle's drawings (refused on a
        locked field)."""
        self._do("C F", "clear_floor()")

    def reset(self):
        """Erases this turtle's drawings, goes home and takes the start pen."""
        self.clear()
        self.penup()
        self.home()
        self._set_pen_color(self.start_color, "reset()")
        self.pensize(self.start_width)
        self.line_style("lines")
        self.pendown()

    def bgcolor(self, *color):
        """Paints the floor in this colour for everybody (erasing every trail)."""
        self._paint_floor(colors.parse(color, self._color_mode()), f"bgcolor{color!r}")

    def _paint_floor(self, rgb, call):
        self._do("H " + " ".join(number(c) for c in rgb), call)

    # Harmless on a shared field.

    def speed(self, speed=None):
        """Kept for turtle-module programs: the field paces every turtle to
        its frame rate."""
        if speed is None:
            return self._speed
        self._speed = speed
        return None

    def hideturtle(self):
        self._visible = False

    def showturtle(self):
        self._visible = True

    def isvisible(self):
        return self._visible

    # Quorvane's own commands.

    def fire(self):
        """Fires a bullet straight ahead (costs 1 score; one bullet at a time)."""
        self._do("X", "fire()")

    def radar(self, rank=1):
        """Radar(bearing, team) of the rank-th nearest other turtle (1 to 5),
        bearing in degrees relative to the heading (left positive, with up to
        20 degrees of noise); None when there is no such turtle."""
        if rank not in range(1, 6):
            raise ValueError("radar rank is 1 to 5")
        reply = self._send(f"Q R {rank}")
        if not reply.ok:
            return None
        bearing, team = reply.numbers()
        return Radar(bearing, int(team))

    def range_sensor(self):
        """Seen(kind, team): what lies ahead within the sensor range: NOTHING,
        TURTLE, DRONE, OBSTACLE or WALL (walls only while they are solid)."""
        kind, team = self._query("Q F")
        return Seen(int(kind), int(team))

    def sensor_range(self, reach):
        """How far the range sensor looks (20 at the start)."""
        self._do(f"E {number(reach)}", f"sensor_range({reach})")
        self._sensor_range = float(reach)

    def proximity(self):
        """Proximity(left, front, right): True where the way is blocked."""
        return Proximity(*(bool(flag) for flag in self._query("Q W")))

    def coins(self):
        """How many coins the turtle carries."""
        return int(self._query("Q O")[0])

    def coins_near(self):
        """How many coins lie within reach (20)."""
        return int(self._query("Q C")[0])

    def buy_coins(self):
        """Buys 10 coins from the bank."""
        self._do("O B", "buy_coins()")

    def throw_coin(self):
        """Throws one coin from the bank to a random place on the field."""
        self._do("O X", "throw_coin()")

    def drop_coin(self):
        """Drops a carried coin where the turtle stands."""
        self._do("O S", "drop_coin()")

    def pick_coin(self):
        """Picks up the nearest coin within reach; True when there was one."""
        before = self.coins()
        self._do("O", "pick_coin()")
        return self.coins() > before

    def launch_drone(self):
        """Places a drone, a target that never moves, at a random place (10 at most)."""
        self._do("D", "launch_drone()")
        self._drones += 1

    def launch_robot(self):
        """Places a robot turtle that drives and fires on its own."""
        self._do("R", "launch_robot()")

    def lay_card(self, card, x, y):
        """Lays playing card 1 to 53 (clubs, hearts, spades, diamonds from ace
        to king, then the joker) with its lower-left corner at (x, y), on top."""
        if card not in range(1, 54):
            raise ValueError("cards are 1 to 53")
        self._do(f"Z {card} {number(x)} {number(y)}", f"lay_card({card}, {x}, {y})")

    def remove_card(self, card):
        if card not in range(1, 54):
            raise ValueError("cards are 1 to 53")
        self._do(f"Z -{card}", f"remove_card({card})")

    def clear_cards(self):
        self._do("Z 0", "clear_cards()")

    def team(self, team=None):
        """Joins team 1 to 4, or returns the team (0: none)."""
        if team is None:
            return int(self._query("Q M")[0])
        if team not in range(1, 5):
            raise ValueError("teams are 1 to 4")
        self._do(f"I {team}", f"team({team})")
        return None

    def post(self, text):
        """Posts a line to the team's board (printable ASCII, no ';'; the
        board keeps 128 characters and drops leading blanks)."""
        self._do("U " + protocol.printable_line(text, "a team post"), f"post({text!r})")

    def board(self):
        """Board(time, text): the team board's last post and its tick (0, '' before any)."""
        time_text, _, text = self._send("Q B").text.partition(" ")
        return Board(int(time_text), text)

    def events(self):
        """The Events that happened since the previous call (collected from
        every reply in between)."""
        self._send(".")
        happened, self._events = self._events, Events.NONE
        return happened

    def tick(self):
        """The field's clock (100 ticks a second while turtles move)."""
        return int(self._query("Q T")[0])

    def name(self, text):
        """Names the turtle (shown on the field and in the web viewer)."""
        self._do("N " + protocol.hex_text(text, protocol.NAME_BYTES), f"name({text!r})")

    def battle_mode(self, on=True):
        """Switches the whole field into battle mode, or back to turtle graphics."""
        self._do("!" if on else "! -", f"battle_mode({on})")

    def alive(self):
        return bool(self._query("Q A")[0])

    def score(self):
        return int(self._query("Q S")[0])

    def turtles(self):
        """How many turtles are on the field (obstacles aside)."""
        return int(self._query("Q N")[0])

    def report_events(self, mask):
        """Reports these events again (all are reported at the start)."""
        self._do(f"Y + {int(mask)}", f"report_events({mask})")

    def ignore_events(self, mask):
        """Stops reporting these events (and forgets those pending)."""
        self._do(f"Y - {int(mask)}", f"ignore_events({mask})")

    def command(self, line):
        """Sends one raw command line and returns its protocol.Reply, ERR or not."""
        if "\n" in line or ";" in line:
            raise ValueError("one command without ';' or newline")
        return self._send(line)

    def close(self):
        """Ends the connection; the turtle stays on the field as a zombie."""
        if not self._closed:
            self._closed = True
            self._conn.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # The turtle-module names of the same methods, by name, so that a
    # subclass that overrides a method overrides its other names too.
    fd = _alias("forward")
    bk = backward = _alias("back")
    lt = _alias("left")
    rt = _alias("right")
    setpos = setposition = _alias("goto")
    seth = _alias("setheading")
    pos = _alias("position")
    pd = down = _alias("pendown")
    pu = up = _alias("penup")
    width = _alias("pensize")
    color = _alias("pencolor")
    ht = _alias("hideturtle")
    st = _alias("showturtle")
