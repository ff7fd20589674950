"""A small stand-in for the turtle server: it accepts connections on a free
loopback port and answers each command line with whatever the test's
handler returns for it (None closes the connection). Every line it received
is kept, per connection, for the test to read. While fewer lines than
hold_until have come on a connection its replies are held back (a client
that waits for every reply before it sends the next line then stalls)."""

import socket
import threading

OK = "OK @ 1 0"


def plain_answers(line):
    """Answers like a quiet field: queries with zeros, everything else OK."""
    if line.startswith("Q "):
        return {"P": "0.000000 0.000000 OK @ 1 0", "F": "0 0 OK @ 1 0",
                "W": "0 0 0 OK @ 1 0", "B": "0  OK @ 1 0", "R": "0.000000 0 ERR @ 1 0"}.get(
                    line[2:3], "1 OK @ 1 0")
    return OK


class FakeServer:
    def __init__(self, handler=plain_answers):
        self.handler = handler
        self.hold_until = 0
        self.received = []      # one list of lines per connection
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.listener.settimeout(10)
        self.port = self.listener.getsockname()[1]
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        while True:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            lines = []
            self.received.append(lines)
            threading.Thread(target=self._talk, args=(conn, lines), daemon=True).start()

    def _talk(self, conn, lines):
        with conn:
            pending = b""
            held = []
            while True:
                try:
                    chunk = conn.recv(4096)
                except OSError:
                    return
                if not chunk:
                    return
                pending += chunk
                while b"\n" in pending:
                    raw, pending = pending.split(b"\n", 1)
                    line = raw.decode()
                    lines.append(line)
                    answer = self.handler(line)
                    if answer is None:
                        return
                    held.append(answer.encode() + b"\n")
                    if len(lines) >= self.hold_until:
                        try:
                            conn.sendall(b"".join(held))
                        except OSError:
                            return   # the client went away without its replies
                        held = []

    def close(self):
        try:
            self.listener.shutdown(socket.SHUT_RDWR)  # wakes the accepting thread
        except OSError:
            pass
        self.listener.close()
