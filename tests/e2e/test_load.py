"""Load on the real program for a bounded time (QUORVANE_LOAD_SECONDS, 60
unless set): 10 turtle clients at full speed and 200 browser connections
polling the JSON documents, all on the loopback of the test's own network
namespace. Nothing may crash, every reply must be a well-formed line and
every document valid JSON; afterwards the program serves as before."""

import os
import threading
import time
import unittest

import harness
from web_client import HttpConnection, strict_json

SECONDS = float(os.environ.get("QUORVANE_LOAD_SECONDS", "60"))
CLIENTS = 10
BROWSERS = 200
PATHS = ("/turtle", "/wall", "/coin", "/camera", "/$0/camera")
COMMANDS = ("F 3", "T L 7", "Q P", "P D", "L B", "Q N", "X", "O X", "O", "Q C", "B 2", ".")


class Load(harness.QuorvaneTest):
    # Every browser here comes from one address: room for all of them there.
    program_args = ("--max-browsers-per-address", str(BROWSERS))
    def test_clients_at_full_speed_and_browsers_polling(self):
        stop = threading.Event()
        failures = []
        counts = {"replies": 0, "documents": 0}
        lock = threading.Lock()

        def record(kind, n):
            with lock:
                counts[kind] += n

        def turtle_client(k):
            done = 0
            try:
                while not stop.is_set():
                    client = harness.TurtleClient()
                    try:
                        while not stop.is_set():
                            # harness.Reply refuses any line that is not a reply.
                            client.command(COMMANDS[(k + done) % len(COMMANDS)])
                            done += 1
                    except (AssertionError, ConnectionResetError) as e:
                        # Shot down by another client's bullet: the server
                        # closes the connection, and the client comes back.
                        if isinstance(e, AssertionError) and "connection closed" not in str(e):
                            raise
                    finally:
                        client.close()
                record("replies", done)
            except Exception as e:  # noqa: BLE001  (reported by the test)
                failures.append(f"client {k}: {e!r}")

        def browser(k):
            try:
                connection = HttpConnection()
                done = 0
                while not stop.is_set():
                    head, body = connection.request(f"GET {PATHS[(k + done) % len(PATHS)]} HTTP/1.1")
                    if not head.startswith(b"HTTP/1.1 200 OK\r\n"):
                        raise AssertionError(f"status {head[:40]!r}")
                    strict_json(body)
                    done += 1
                record("documents", done)
                connection.close()
            except Exception as e:  # noqa: BLE001
                failures.append(f"browser {k}: {e!r}")

        threads = [threading.Thread(target=turtle_client, args=(k,)) for k in range(CLIENTS)]
        threads += [threading.Thread(target=browser, args=(k,)) for k in range(BROWSERS)]
        for t in threads:
            t.start()
        time.sleep(SECONDS)
        stop.set()
        for t in threads:
            t.join(3 * harness.WAIT)
        self.assertEqual(failures, [])
        self.assertTrue(all(not t.is_alive() for t in threads), "a load thread did not finish")
        self.assertGreater(counts["replies"], CLIENTS)
        self.assertGreater(counts["documents"], BROWSERS)
        # Still serving: the clients' turtles are zombies now, a new one is answered.
        self.assertEqual(self.client().command("Q A").text, "1")
        self.assertIsNone(self.program.process.poll())


if __name__ == "__main__":
    unittest.main(verbosity=2)
