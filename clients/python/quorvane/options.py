"""Where to connect and what to call the turtle, where the program says
nothing: QUORVANE_HOST, QUORVANE_PORT and QUORVANE_NAME, then 127.0.0.1:2222
and no name. The first turtle of a program takes QUORVANE_NAME itself, the
next ones NAME-2, NAME-3 ... A class's field wants its class code first:
QUORVANE_CLASS_CODE. How long to wait for a reply: QUORVANE_TIMEOUT seconds,
else for ever. Where the field's web port is, to tell why a connection was
refused: QUORVANE_WEB_PORT, else 2280 beside the default turtle port."""

import itertools
import os
import threading

DEFAULT_HOST = "127.0.0.1"
DEFAULT_PORT = 2222
DEFAULT_WEB_PORT = 2280

_named = itertools.count(1)
_named_lock = threading.Lock()


def host(given=None):
    return given if given is not None else os.environ.get("QUORVANE_HOST") or DEFAULT_HOST


def port(given=None):
    if given is not None:
        return int(given)
    text = os.environ.get("QUORVANE_PORT")
    if not text:
        return DEFAULT_PORT
    try:
        return int(text)
    except ValueError:
        raise ValueError(f"QUORVANE_PORT={text!r} is not a port number") from None


def name(given=None):
    """The name for a new turtle, or None for none."""
    if given is not None:
        return given
    base = os.environ.get("QUORVANE_NAME")
    if not base:
        return None
    with _named_lock:
        n = next(_named)
    return base if n == 1 else f"{base}-{n}"


def class_code(given=None):
    """The class code to send before anything else, or None for none."""
    if given is not None:
        return given or None
    return os.environ.get("QUORVANE_CLASS_CODE") or None


def _number(variable, read):
    text = os.environ.get(variable)
    if not text:
        return None
    try:
        value = read(text)
    except ValueError:
        value = 0
    if value <= 0:
        raise ValueError(f"{variable}={text!r} is not a positive number")
    return value


def timeout(given=None):
    """Seconds to wait for a reply before giving up, or None for ever."""
    return given if given is not None else _number("QUORVANE_TIMEOUT", float)


def web_port(turtle_port):
    """The field's web port, or None where it cannot be known."""
    given = _number("QUORVANE_WEB_PORT", int)
    if given:
        return given
    return DEFAULT_WEB_PORT if turtle_port == DEFAULT_PORT else None
