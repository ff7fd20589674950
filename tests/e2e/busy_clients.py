"""Turtle clients that load the server, each a process of its own (so the
test that measures meanwhile shares no interpreter lock with them). Run by
the fairness tests:

    python3 busy_clients.py pipeline N    # N clients, 100 "Q P" per write, every reply read,
                                          # one write ahead of the replies
    python3 busy_clients.py never-read N  # N clients that flood queries and never read;
                                          # each comes back when dropped

The clients work while the load is on: a line "on" on standard input turns
it on, "off" off; the end of the input ends them. It prints "ready" once the
clients run, "on" or "off" once the load has changed, and at the end the
number of connections the server dropped."""

import multiprocessing
import os
import socket
import sys

TURTLE_PORT = 2222
BATCH = 100
PAUSE_POLL = 0.05  # seconds between looks at the switch while the load is off
WAIT = 10.0        # seconds: the bound of every wait for the server


def connect(receive_buffer=None):
    s = socket.socket()
    s.settimeout(WAIT)  # no client outlives a server that has gone
    if receive_buffer:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
    s.connect(("127.0.0.1", TURTLE_PORT))
    return s


def pipeline(on, done, dropped):
    # One batch ahead: while the replies to one are read, the next is on its way.
    batch = b"Q P\n" * BATCH
    with connect() as s:
        sent = replied = 0
        while not done.is_set():
            if on.is_set():
                s.sendall(batch)
                sent += BATCH
                replied = read_replies(s, replied, sent - BATCH)
            else:
                replied = read_replies(s, replied, sent)
                on.wait(PAUSE_POLL)
        read_replies(s, replied, sent)


def read_replies(s, replied, until):
    """Reads replies (counted by their newlines) until `until` have come."""
    while replied < until:
        chunk = s.recv(65536)
        if not chunk:
            raise SystemExit("the server closed a pipelining client")
        replied += chunk.count(b"\n")
    return replied


def never_read(on, done, dropped):
    # Erasing the zombies of those before it (C A) keeps a turtle for each
    # newcomer in the table.
    flood = b"C A\n" + b"Q P\n" * 16384
    while not done.is_set():
        if not on.wait(PAUSE_POLL):
            continue
        s = connect(receive_buffer=4096)
        s.settimeout(PAUSE_POLL)  # to look at the switch between sends
        try:
            while on.is_set() and not done.is_set():
                try:
                    s.send(flood)
                except socket.timeout:
                    continue
        except OSError:
            with dropped.get_lock():
                dropped.value += 1
        finally:
            s.close()


def main():
    # These stand for programs on other computers: on this one they must not
    # take the processor from the program they load, which shares it. On a
    # two-core machine, at the program's own priority, the clients' processes
    # would take most of it, and what the test saw would be the clients'
    # share of the machine, not the server's fairness; the server thread
    # and the frame still compete at equal priority.
    os.nice(10)
    kind, count = sys.argv[1], int(sys.argv[2])
    run = {"pipeline": pipeline, "never-read": never_read}[kind]
    on, done = multiprocessing.Event(), multiprocessing.Event()
    dropped = multiprocessing.Value("i", 0)
    workers = [multiprocessing.Process(target=run, args=(on, done, dropped), daemon=True)
               for _ in range(count)]
    for w in workers:
        w.start()
    print("ready", flush=True)
    for line in sys.stdin:
        (on.set if line.strip() == "on" else on.clear)()
        print(line.strip(), flush=True)
    done.set()
    on.set()
    for w in workers:
        w.join(10)
    print(f"dropped {dropped.value}", flush=True)
    sys.exit(0 if all(w.exitcode == 0 for w in workers) else 1)


if __name__ == "__main__":
    main()
