"""One Python client's loopback round trips, the bots' own limit in the
lockstep benchmark: send a line, read the whole reply line, send the next,
as the Python client does for every command, for SECONDS.
    python3 ping_loop.py PORT LINE SECONDS
Prints "<round trips> <seconds>"."""
import socket
import sys
import time


def main():
    port, line, seconds = int(sys.argv[1]), sys.argv[2].encode() + b"\r\n", float(sys.argv[3])
    sock = socket.create_connection(("127.0.0.1", port))
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    reader = sock.makefile("rb")
    done, start = 0, time.monotonic()
    while time.monotonic() - start < seconds:
        sock.sendall(line)
        reader.readline()
        done += 1
    print(done, time.monotonic() - start)


if __name__ == "__main__":
    main()
