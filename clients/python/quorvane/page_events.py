"""Clicks and keys from the program's own viewer page, handed to the
handlers the program bound with the turtle module's onscreenclick, onclick,
ondrag, onrelease, onkey, onkeypress and onkeyrelease.

The page's address carries a secret made here, which the program gives the
field with `Q E SECRET`; the field queues what the page posts for this
client and its replies' input_waiting bit says so; `Q E` fetches one event
and how many wait after it. Used by the program's thread only.
"""

import math
import os
import secrets
import sys
import webbrowser

from . import options
from .fills import even_odd_inside

DEFAULT_WEB_PORT = 2280
SECRET_BYTES = 18


def page_address(secret):
    """The page for this program, on the field's web port (QUORVANE_WEB_PORT)."""
    port = os.environ.get("QUORVANE_WEB_PORT") or DEFAULT_WEB_PORT
    return f"http://{options.host()}:{port}/play/{secret}/"


class Bindings:
    """The program's handlers and the page that feeds them."""

    def __init__(self):
        self.screen_clicks = {}     # button -> fun(x, y)
        self.key_presses = {}       # key name (None: any key) -> fun()
        self.key_releases = {}
        self.turtles = []           # turtles with handlers of their own
        self._secret = None
        self._pressed = None        # the turtle a held button went down on
        self._dispatching = False

    def any(self):
        return bool(self.screen_clicks or self.key_presses or self.key_releases
                    or any(t._handlers for t in self.turtles))

    def bind(self, table, key, fun):
        if fun is None:
            table.pop(key, None)
        else:
            table[key] = fun

    def open_page(self, field_pen):
        """Gives the field the page's secret, once, and says where the page is."""
        if self._secret is not None:
            return
        self._secret = secrets.token_urlsafe(SECRET_BYTES)
        field_pen.ask(f"Q E {self._secret}")
        address = page_address(self._secret)
        print(f"quorvane: this program's clicks and keys come from its page: {address}",
              file=sys.stderr)
        if sys.stdout.isatty():
            webbrowser.open(address)

    def poll(self, field_pen, to_world, turtles):
        """Fetches what the page sent and calls the handlers; a handler that
        draws or waits does not fetch again from inside."""
        if self._secret is None or self._dispatching:
            return
        self._dispatching = True
        try:
            while True:
                words = field_pen.ask("Q E").text.split()
                if len(words) < 2 or words[1] == "none":
                    break
                self._dispatch(words[1], words[2:], to_world, turtles)
                if words[0] == "0":
                    break
        finally:
            self._dispatching = False

    @staticmethod
    def waiting(field_pen):
        """Whether the field's replies said that the page sent something."""
        return field_pen.input_waiting()

    def _dispatch(self, kind, args, to_world, turtles):
        if kind in ("keydown", "keyup") and args:
            table = self.key_presses if kind == "keydown" else self.key_releases
            for fun in (table.get(args[0]), table.get(None) if kind == "keydown" else None):
                if fun:
                    fun()
            return
        if len(args) != 3:
            return
        field_x, field_y, button = float(args[0]), float(args[1]), int(args[2])
        if not (math.isfinite(field_x) and math.isfinite(field_y)):
            return
        x, y = to_world(field_x, field_y)
        if kind == "click":
            self._pressed = next((t for t in reversed(turtles) if t._handlers
                                  and even_odd_inside(t._outline(), field_x, field_y)), None)
            self._call(self._pressed, "click", button, x, y)
            fun = self.screen_clicks.get(button)
            if fun:
                fun(x, y)
        elif kind == "drag":
            self._call(self._pressed, "drag", button, x, y)
        elif kind == "release":
            self._call(self._pressed, "release", button, x, y)
            self._pressed = None

    @staticmethod
    def _call(turtle, kind, button, x, y):
        fun = turtle._handlers.get((kind, button)) if turtle else None
        if fun:
            fun(x, y)
