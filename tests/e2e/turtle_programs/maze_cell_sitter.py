"""A bot that fills the maze's birth cell: four turtles, each born in the
cell and jumped to a point outside it at once (so the cell is free for the
next birth), then all four jumped into the cell, where every place a turtle
could be born is then within 10 of one of them. Only then is the first one
named, so a match sees the bot on the field once the cell is full. Plain
protocol lines: the bot must not name its turtles as it connects."""

import os
import socket
import time

ADDRESS = (os.environ["QUORVANE_HOST"], int(os.environ["QUORVANE_PORT"]))
STAGING = [(-100, -100), (-60, -100), (-100, -60), (-60, -60)]  # 40 apart: each may jump on
IN_CELL = [(-240, -240), (-230, -240), (-240, -230), (-230, -230)]


def exchange(conn, line):
    conn.write(line + "\n")
    conn.flush()
    return conn.readline()


def born_at(x, y):
    """A connection whose turtle was born and has jumped to (x, y)."""
    for _ in range(50):
        conn = socket.create_connection(ADDRESS).makefile("rw")
        if exchange(conn, f"J {x} {y}"):
            return conn
        conn.close()  # refused a turtle (closed at once): born again
        time.sleep(0.05)
    raise SystemExit("no turtle could be born")


conns = [born_at(x, y) for x, y in STAGING]
for conn, (x, y) in zip(conns, IN_CELL):
    exchange(conn, f"J {x} {y}")
exchange(conns[0], "N " + os.environ["QUORVANE_NAME"].encode().hex())
time.sleep(60)
