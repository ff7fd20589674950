"""Why Quorvane closed a new connection at once, as far as a client can tell
without the protocol saying it: whether the port answers HTTP (a web port
given by mistake), where this computer stands (private mode takes clients
from the field's own computer only), and how many turtles the field's web
port says are on it. Each cause comes with what to do about it."""

import http.client
import json

from . import options

MAX_TURTLES = 30
MAX_CLIENTS = 10
PROBE_SECONDS = 2.0
THIS_COMPUTER = "127.0.0.1"   # the only address private mode takes


def http_answer(host, port, path="/turtle"):
    """(status, body) of a GET on host:port, or None where no HTTP server
    answers. On a turtle server that takes the connection after all, the
    request line is `G 0 0`, a jump by nothing."""
    connection = http.client.HTTPConnection(host, port, timeout=PROBE_SECONDS)
    try:
        connection.request("GET", path, headers={"Connection": "close"})
        response = connection.getresponse()
        return response.status, response.read()
    except (OSError, http.client.HTTPException):
        return None
    finally:
        connection.close()


def turtles_on_field(host, port):
    """How many live turtles the field's web port lists, or None."""
    web_port = options.web_port(port)
    answer = http_answer(host, web_port) if web_port else None
    if not answer or answer[0] != 200:
        return None
    try:
        return sum(1 for t in json.loads(answer[1]) if t.get("alive"))
    except (ValueError, AttributeError):
        return None


def wrong_port(host, port):
    return ("wrong_port",
            f"{host}:{port} answers in HTTP: it is a web port (Quorvane's viewer is on 2280), not "
            f"Quorvane's turtle port, which is {options.DEFAULT_PORT} unless its --port gives "
            "another; set QUORVANE_PORT or the port argument to that")


def explain(host, port, local_address, sent_code=False):
    """(cause, message) for a connection the server closed without a reply;
    local_address is this end's address as the server saw it."""
    where = f"Quorvane at {host}:{port} closed the connection at once"
    if http_answer(host, port):
        return wrong_port(host, port)
    code = (" (or it did not take the class code: after too many wrong ones a computer is "
            "refused for a minute)") if sent_code else ""
    turtles = turtles_on_field(host, port)
    if local_address != THIS_COMPUTER and turtles is None:
        return ("private",
                f"{where}: it takes clients only from its own computer (private mode), and "
                f"its web port did not answer this computer either{code}. Ask its operator "
                "to switch to public mode (key @ in its window, or --public), or run this "
                "program on that computer (connecting to 127.0.0.1)")
    if turtles is not None and turtles >= MAX_TURTLES:
        return ("field_full",
                f"{where}: its field is full, all {MAX_TURTLES} turtle places are taken by "
                f"turtles, robots, drones and obstacles{code}. Try again when some have gone, "
                "or ask its operator to make room")
    on_field = f"; {turtles} turtles are on its field" if turtles is not None else ""
    return ("clients_full",
            f"{where}: it has as many clients as it takes ({MAX_CLIENTS} unless its operator "
            f"gave another number, or fewer from one computer when its operator limits them), or no free place for a new "
            f"turtle{on_field}{code}. Try again when a client has left")
