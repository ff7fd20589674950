"""A bot that fills the maze's birth cell: it keeps connecting, each
connection sending the bot's code first, until the field refuses one for want
of room (in the cell, or in the client table); every turtle it got stays
where it was born, in the cell, so the bot after it finds no room. Plain
protocol lines."""

import os
import socket
import time

ADDRESS = (os.environ["QUORVANE_HOST"], int(os.environ["QUORVANE_PORT"]))
CODE = os.environ["QUORVANE_CLASS_CODE"]

kept = []
for _ in range(40):
    conn = socket.create_connection(ADDRESS).makefile("rw")
    conn.write(f"A {CODE}\n")
    conn.flush()
    if not conn.readline().startswith("OK"):
        break  # no room: the field closes this one
    kept.append(conn)
time.sleep(60)
