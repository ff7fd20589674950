"""End-to-end harness: the real program under Xvfb, driven as users drive it.

A test starts an X server and build/quorvane (or $QUORVANE_BIN) with a fresh
HOME, reads the program's standard error lines, talks to the turtle server over
real TCP sockets, presses keys with xdotool and reads pixels from screenshots of
the X screen. Every wait is bounded, and everything started is stopped when the
test ends, whether it passed or not. Run the modules through run_isolated.sh,
which gives each its own network namespace, so the fixed ports are free.

With QUORVANE_HEADLESS=1 the same tests run the program with --headless and no
X server at all: a screenshot is then the program's own capture of its
offscreen frame (asked for with SIGUSR1), and a test that needs the window
(keys, the menu, the title) is skipped.

Typical use:

    class Connections(harness.QuorvaneTest):
        def test_reply(self):
            client = self.client()
            self.assertEqual(client.command("Q A").text, "1")
"""

import glob
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time
import unittest
import zlib
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
QUORVANE_BIN = os.environ.get("QUORVANE_BIN", str(REPO / "build" / "quorvane"))
TURTLE_PORT = 2222
WINDOW_NAME = "Quorvane"
SCREEN = "1024x768x24"
WAIT = 10.0  # seconds: the default bound of every wait
HEADLESS = os.environ.get("QUORVANE_HEADLESS") == "1"
FRAME_SIZE = 512
CAPTURE_FILE_SIZE = 54 + FRAME_SIZE * FRAME_SIZE * 3

REPLY = re.compile(r"^(?:(?P<text>.*) )?(?P<status>OK|ERR) @ (?P<tick>\d+) (?P<events>\d+)$")


def wait_until(predicate, timeout=WAIT, step=0.02, what="condition"):
    """Polls predicate until it returns a true value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(step)


def listening(port):
    """True when some socket of this network namespace listens on TCP port."""
    local = f":{port:04X}"
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table) as rows:
                next(rows)
                for row in rows:
                    fields = row.split()
                    if fields[1].endswith(local) and fields[3] == "0A":
                        return True
        except FileNotFoundError:
            continue
    return False


def read_line_from(fd, timeout):
    """One line from a pipe, without its newline; "" at its end or on timeout.
    Xvfb writes its display number and the newline separately, and dies when
    the pipe is closed between the two."""
    deadline = time.monotonic() + timeout
    data = b""
    while b"\n" not in data:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            return ""
        chunk = os.read(fd, 64)
        if not chunk:
            return ""
        data += chunk
    return data.split(b"\n", 1)[0].decode()


class Xvfb:
    """An X server of its own on the first free display number. It never
    resets, so a program may leave and another one connect at any time."""

    ATTEMPTS = 3

    def __init__(self):
        # Servers started at the same moment by parallel tests can race for the
        # same display number; the loser exits, so try again.
        for _ in range(self.ATTEMPTS):
            number = self._start()
            if number:
                self.display = ":" + number
                return
            self.stop()
        raise AssertionError("Xvfb did not report a display")

    def _start(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN,
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        try:
            return read_line_from(read_end, WAIT)
        finally:
            os.close(read_end)

    def stop(self):
        stop_process(self.process)


def stop_process(process, grace=3.0):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(grace)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(grace)


def program_environment(display, home):
    """The environment the program runs in: a fresh HOME with a runtime
    folder of its own (where the control socket goes, so that programs of
    parallel tests never meet there), and the X display, or none at all
    (display None)."""
    runtime = os.path.join(home, "run")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime)
    env.pop("XDG_DESKTOP_DIR", None)
    env.pop("DISPLAY", None)
    if display is not None:
        env["DISPLAY"] = display
    return env


class Program:
    """build/quorvane (or `binary`) on the given X display (None: --headless,
    no display), with the given options, its stderr collected line by line (or
    sent where `stderr` says, a file object or descriptor, and not read)."""

    def __init__(self, display, home, args=(), stderr=None, binary=None):
        env = program_environment(display, home)
        self.display = display
        self.home = home
        argv = [binary or QUORVANE_BIN, *(["--headless"] if display is None else []), *args]
        self.process = subprocess.Popen(argv, cwd=home, env=env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE if stderr is None else stderr)
        self._lines = []
        self._changed = threading.Condition()
        self._reader = threading.Thread(target=self._read_stderr, daemon=True)
        self._reader.start()
        self._window = None

    def _read_stderr(self):
        if self.process.stderr is None:
            return
        for raw in self.process.stderr:
            with self._changed:
                self._lines.append(raw.decode(errors="replace").rstrip("\n"))
                self._changed.notify_all()

    def lines(self):
        with self._changed:
            return list(self._lines)

    def wait_for_line(self, text, timeout=WAIT, start=0):
        """The first stderr line from index start on that contains text."""
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                for line in self._lines[start:]:
                    if text in line:
                        return line
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(f"no stderr line with {text!r} within {timeout} s; "
                                         f"lines: {self._lines}")
                self._changed.wait(left)

    def count_lines(self, text):
        return sum(text in line for line in self.lines())

    def ctl(self, *words, user=None):
        """`quorvane ctl WORDS...` against this program's control socket, as
        the user with that uid (None: this one); the finished process."""
        return subprocess.run([QUORVANE_BIN, "ctl", *words], env=program_environment(None, self.home),
                              user=user, capture_output=True, text=True, timeout=WAIT)

    def wait_for_port(self, port=TURTLE_PORT, timeout=WAIT):
        """Waits until the program listens on port, without connecting to it
        (a probe connection would get a turtle)."""
        wait_until(lambda: listening(port) or self.process.poll() is not None,
                   timeout, what=f"port {port}")
        if self.process.poll() is not None:
            raise AssertionError(f"program exited with {self.process.returncode}: {self.lines()}")

    def wait_exit(self, timeout=WAIT):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"program still running after {timeout} s") from None

    def stop(self):
        stop_process(self.process)
        self._reader.join(WAIT)
        if self.process.stderr is not None:
            self.process.stderr.close()

    # The window, through xdotool.

    def _xdotool(self, *args, check=True):
        """xdotool's output; None when it failed and check is off."""
        if self.display is None:
            raise unittest.SkipTest("needs the window")
        result = subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=self.display),
                                capture_output=True, text=True, timeout=WAIT)
        if result.returncode != 0:
            if check:
                raise AssertionError(f"xdotool {' '.join(args)} failed: {result.stderr}")
            return None
        return result.stdout

    def window(self, timeout=WAIT):
        """The id of the program's window, once it is mapped."""
        if self._window is None:
            found = wait_until(
                lambda: (self._xdotool("search", "--onlyvisible", "--name", WINDOW_NAME,
                                       check=False) or "").split(),
                timeout, step=0.05, what="the window")
            self._window = found[0]
        return self._window

    def title(self):
        return self._xdotool("getwindowname", self.window()).strip()

    def geometry(self):
        """(x, y, width, height) of the window on the screen; without a
        window, the frame is the whole screenshot."""
        if self.display is None:
            return (0, 0, FRAME_SIZE, FRAME_SIZE)
        shell = self._xdotool("getwindowgeometry", "--shell", self.window())
        values = dict(line.split("=", 1) for line in shell.split())
        return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))

    def resize(self, width, height):
        self._xdotool("windowsize", self.window(), str(width), str(height))

    def key(self, name):
        """Presses one key in the window (an xdotool key name such as K or z)."""
        window = self.window()
        result = self._xdotool("key", "--window", window, name, check=False)
        if result is None:
            # A key that ends the program takes the window away before its release.
            try:
                self.process.wait(2.0)
            except subprocess.TimeoutExpired:
                raise AssertionError(f"xdotool key {name} failed") from None

    def choose_menu_entry(self, index, entries):
        """Opens the right-button menu and chooses its entry index (from 0 at
        the top) of the given number of entries, as an operator drags to it."""
        self._xdotool("mousemove", "--window", self.window(), "100", "100", "mousedown", "3")
        geometry = wait_until(self._settled_menu_geometry, step=0.05, what="the menu on the screen")
        left, top, width, height = geometry
        row = top + int(height * (index + 0.5) / entries)
        self._xdotool("mousemove", str(left + width // 2), str(row))
        time.sleep(0.1)
        self._xdotool("mouseup", "3")
        # A menu still on the screen would take the next choice's button press.
        wait_until(lambda: self._menu_geometry() is None, step=0.05, what="the menu closed")

    def _settled_menu_geometry(self):
        """The menu's geometry once two looks 0.1 s apart agree: the toolkit may
        map the menu window before it has moved and sized it."""
        first = self._menu_geometry()
        time.sleep(0.1)
        return first if first is not None and self._menu_geometry() == first else None

    def _menu_geometry(self):
        """(x, y, width, height) of the open menu window, None while it is hidden."""
        info = subprocess.run(["xwininfo", "-display", self.display, "-name", "freeglut menu"],
                              capture_output=True, text=True, timeout=WAIT).stdout
        if "IsViewable" not in info:
            return None
        fields = dict(re.findall(r"^\s*(Absolute upper-left [XY]|Width|Height):\s*(-?\d+)",
                                 info, re.M))
        return tuple(int(fields[key]) for key in
                     ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def screenshot(self):
        """The whole X screen as an Image; without a window, the frame."""
        if self.display is None:
            return self.capture()
        xwd = subprocess.run(["xwd", "-root", "-silent", "-display", self.display],
                             capture_output=True, check=True, timeout=WAIT).stdout
        ppm = subprocess.run(["convert", "xwd:-", "ppm:-"], input=xwd,
                             capture_output=True, check=True, timeout=WAIT).stdout
        return Image.from_ppm(ppm)

    def capture(self):
        """The next frame, as the program captures it on SIGUSR1 to
        $HOME/Desktop (emptied of older captures first)."""
        desktop = os.path.join(self.home, "Desktop")
        os.makedirs(desktop, exist_ok=True)
        pattern = os.path.join(desktop, "quorvane-capture-*.bmp")
        for old in glob.glob(pattern):
            os.remove(old)
        self.process.send_signal(signal.SIGUSR1)
        whole = wait_until(lambda: [p for p in glob.glob(pattern)
                                    if os.path.getsize(p) == CAPTURE_FILE_SIZE],
                           what="a capture of the frame")
        with open(whole[0], "rb") as f:
            return Image.from_bmp(f.read())

    def window_pixel(self, x, y):
        """(r, g, b) of the window's pixel x, y (from its top left corner)."""
        left, top, _, _ = self.geometry()
        return self.screenshot().pixel(left + x, top + y)

    def field_pixel(self, x, y):
        """(r, g, b) where the top view shows field point x, y (north up,
        one unit per pixel, the field's south-west corner at the bottom left)."""
        return self.window_pixel(int(x + 256), int(255 - y))


class Image:
    """An RGB picture, 8 bits per channel, rows from the top."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @classmethod
    def from_ppm(cls, ppm):
        match = re.match(rb"P6\s+(?:#[^\n]*\n\s*)*(\d+)\s+(\d+)\s+(\d+)\s", ppm)
        if not match or match.group(3) != b"255":
            raise AssertionError("not an 8-bit binary PPM picture")
        width, height = int(match.group(1)), int(match.group(2))
        return cls(width, height, ppm[match.end():match.end() + width * height * 3])

    @classmethod
    def from_bmp(cls, bmp):
        """The program's 24-bit capture: rows bottom first, blue green red."""
        row = FRAME_SIZE * 3
        rows = []
        for y in range(FRAME_SIZE - 1, -1, -1):
            bgr = bmp[54 + y * row:54 + (y + 1) * row]
            rgb = bytearray(row)
            rgb[0::3], rgb[1::3], rgb[2::3] = bgr[2::3], bgr[1::3], bgr[0::3]
            rows.append(bytes(rgb))
        return cls(FRAME_SIZE, FRAME_SIZE, b"".join(rows))

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.data[at:at + 3])


class Reply:
    """One reply line: "[text ]OK|ERR @ tick events"."""

    def __init__(self, line):
        match = REPLY.match(line)
        if not match:
            raise AssertionError(f"malformed reply line {line!r}")
        self.line = line
        self.text = match.group("text") or ""
        self.ok = match.group("status") == "OK"
        self.tick = int(match.group("tick"))
        self.events = int(match.group("events"))

    def __repr__(self):
        return f"Reply({self.line!r})"


class TurtleClient:
    """A turtle client on a real TCP connection; source = a local address to
    connect from, such as 127.0.0.2 for "another computer"."""

    def __init__(self, source=None, port=TURTLE_PORT, host="127.0.0.1"):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        if source:
            self.sock.bind((source, 0))
        self.sock.settimeout(WAIT)
        self.sock.connect((host, port))
        self.port = self.sock.getsockname()[1]
        self._pending = b""

    def send(self, data):
        """Sends data as it is (add the line terminators yourself)."""
        self.sock.sendall(data.encode() if isinstance(data, str) else data)

    def read_line(self, timeout=WAIT):
        """The next reply line without its newline."""
        deadline = time.monotonic() + timeout
        while b"\n" not in self._pending:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError(f"no reply line within {timeout} s (have {self._pending!r})")
            self.sock.settimeout(left)
            try:
                chunk = self.sock.recv(4096)
            except socket.timeout:
                continue
            if not chunk:
                raise AssertionError(f"connection closed (have {self._pending!r})")
            self._pending += chunk
        line, self._pending = self._pending.split(b"\n", 1)
        return line.decode()

    def reply(self, timeout=WAIT):
        return Reply(self.read_line(timeout))

    def command(self, line, timeout=WAIT):
        """Sends one command line and returns its parsed reply."""
        self.send(line + "\n")
        return self.reply(timeout)

    def no_reply_within(self, seconds):
        """True when no byte arrives for the given time."""
        if self._pending:
            return False
        self.sock.settimeout(seconds)
        try:
            self.sock.recv(1, socket.MSG_PEEK)
        except socket.timeout:
            return True
        return False

    def wait_closed(self, timeout=WAIT):
        """Waits until the server closes the connection; the data received
        before that is returned."""
        deadline = time.monotonic() + timeout
        received = self._pending
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError(f"connection still open after {timeout} s")
            self.sock.settimeout(left)
            try:
                chunk = self.sock.recv(4096)
            except socket.timeout:
                continue
            except ConnectionResetError:
                return received
            if not chunk:
                return received
            received += chunk

    def close(self):
        self.sock.close()


class QuorvaneTest(unittest.TestCase):
    """Each test gets its own X server and a freshly started program."""

    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="quorvane-home-")
        self.addCleanup(shutil.rmtree, self.home, True)
        self.display = None
        if not self.headless:
            self.xvfb = Xvfb()
            self.addCleanup(self.xvfb.stop)
            self.display = self.xvfb.display
        self.clients = []
        self.addCleanup(self._close_clients)
        if self.start_program_in_setup:
            self.program = self.start_program()

    start_program_in_setup = True
    program_args = ()  # options for every program the test starts
    headless = HEADLESS  # no X server; the program runs with --headless

    def start_program(self, wait_port=True, args=None, stderr=None, binary=None):
        """Starts build/quorvane or `binary` (with the class's program_args, or args);
        stopped and its stderr shown when the test ends. Unless the options
        name a seed (or a replay), the seed is the test's own: the turtles
        are born in the same places in every run of a test, so a test does
        not pass or fail by where a turtle happened to be born."""
        args = list(self.program_args if args is None else args)
        if "--seed" not in args and "--replay" not in args:
            args = ["--seed", str(zlib.crc32(self.id().encode()))] + args
        program = Program(self.display, self.home, args, stderr, binary)
        self.addCleanup(self._stop_program, program)
        if wait_port:
            program.wait_for_port()
        return program

    def hold_port(self, port):
        """Listens on TCP port, as another program would, until the test ends."""
        holder = socket.socket()
        self.addCleanup(holder.close)
        # As the program does: sockets left in TIME-WAIT by an earlier test on
        # this port must not make the bind fail.
        holder.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        holder.bind(("0.0.0.0", port))
        holder.listen()

    def _stop_program(self, program):
        program.stop()
        lines = program.lines()
        if lines:
            print(f"\n--- quorvane stderr ({self.id()}) ---\n" + "\n".join(lines))

    def _close_clients(self):
        for client in self.clients:
            client.close()

    def client(self, source=None):
        """A connected turtle client whose turtle exists (its first reply came back)."""
        client = self.connect(source)
        client.command(".")
        return client

    def connect(self, source=None):
        """A new connection, closed when the test ends."""
        client = TurtleClient(source)
        self.clients.append(client)
        return client
