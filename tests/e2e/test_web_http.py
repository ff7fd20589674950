"""The web server of the real program over raw sockets: the exact response
bytes of every document, HEAD and POST, keep-alive and the 5-second idle
close, "Connection: close", refused requests, the script server, the images,
and private mode (a socket bound to 127.0.0.2 is another computer)."""

import json
import re
import socket
import time
import unittest

import harness
from field_view import FieldView
from web_client import SCRIPT_PORT, WEB_PORT, HttpConnection, Png, get

TAIL_200 = b"Connection: Keep-Alive\r\nServer: Quorvane/0.1\r\n\r\n"
NOT_FOUND_PAGE = (b"<html><head><title>404 Not Found</title></head><body><h2>404 Not Found</h2>"
                  b"<h3>The document requested was not found.</h3></body></html>\n")
IDLE = 5.0


def head_200(content_type, length=None, etag=None):
    line = b"HTTP/1.1 200 OK\r\nContent-Type: " + content_type.encode() + b"\r\n"
    if length is not None:
        line += b"Content-Length: %d\r\n" % length
    if etag is not None:
        line += b"ETag: " + etag + b"\r\nCache-Control: no-cache\r\n"
    return line + TAIL_200


def etag_of(head):
    match = re.search(rb'\r\nETag: ("[!#-~]+")\r\n', head)
    return match.group(1) if match else None


def json_head_200(head, length=None):
    """The head of a JSON document as it must be, with the tag that head carries."""
    return head_200("application/json", length, etag_of(head) or b"(no tag)")


def hex_text(text):
    return "".join(f"{b:02x}" for b in text.encode())


class WebTest(harness.QuorvaneTest):
    def setUp(self):
        super().setUp()
        for port in (WEB_PORT, SCRIPT_PORT):
            self.program.wait_for_port(port)
        self.connections = []
        self.addCleanup(lambda: [c.close() for c in self.connections])

    def http(self, port=WEB_PORT, source=None):
        connection = HttpConnection(port, source)
        self.connections.append(connection)
        return connection


class Documents(WebTest):
    def test_json_documents_exact_responses_on_one_connection(self):
        client = self.client()
        client.command("J 10 -20")
        client.command("T E")
        client.command("T L 400")  # stored as 400, reported as 40
        http = self.http()

        head, body = http.request("GET /turtle HTTP/1.1", ["Host: x", "Referer: y"])
        self.assertEqual(head, json_head_200(head, len(body)))
        turtles = json.loads(body)
        self.assertEqual(len(turtles), 1)
        self.assertEqual(list(turtles[0]), ["tid", "time", "type", "name", "team", "x", "y", "head", "ttl",
                                            "bx", "by", "bttf", "score", "ncoin", "alive", "firing",
                                            "got_hit", "collide", "detected", "got_msg"])
        self.assertIn(b'"x":10.000000,"y":-20.000000,"head":40.000000,', body)
        self.assertEqual((turtles[0]["tid"], turtles[0]["type"], turtles[0]["alive"]), (0, 1, True))

        # The same connection goes on serving: walls right after start-up are
        # the four field edges, the default camera is high above the centre.
        head, body = http.request("GET /wall HTTP/1.1")
        self.assertEqual(head, json_head_200(head, len(body)))
        edges = json.loads(body)
        self.assertEqual(len(edges), 4)
        self.assertEqual({(w["x1"], w["y1"]) for w in edges},
                         {(-256, -256), (256, -256), (256, 256), (-256, 256)})
        head, body = http.request("GET /coin HTTP/1.1")
        self.assertEqual((head, body), (json_head_200(head, 2), b"[]"))
        head, body = http.request("get /nobody/camera HTTP/1.1")
        self.assertEqual(body, b'{"x0":0.000000,"y0":0.000000,"z0":450.000000,'
                               b'"x1":0.000000,"y1":0.000000,"z1":0.000000}')

    def test_named_turtle_camera_and_escaped_name(self):
        alice = self.client()
        alice.command("J 30 40")
        alice.command("T E")
        alice.command("N " + hex_text("alice"))
        odd = self.client()
        odd.command("N " + hex_text('q"b\\c') + "01" + hex_text("d") + "ff")  # ff: not UTF-8
        body = get("/ALICE/camera")
        self.assertEqual(body, b'{"x0":30.000000,"y0":40.000000,"z0":10.000000,'
                               b'"x1":130.000000,"y1":40.000000,"z1":10.000000}')
        names = [t["name"] for t in json.loads(get("/turtle"))]
        self.assertEqual(names, ["alice", 'q"b\\c\x01d\xff'])

    def test_viewer_page_and_unknown_paths(self):
        page = self.http().request("GET / HTTP/1.1")
        head, body = page
        self.assertEqual(head, head_200("text/html", len(body)))
        tags = body.count(b"<script ")
        self.assertEqual(tags, 2)
        first = body.index(b'src="http://127.0.0.1:2281/quorvane/script/quorvane.js"')
        second = body.index(b'src="http://127.0.0.1:2281/quorvane/script/three.min.js"')
        self.assertLess(first, second)
        self.assertIn(b'<body onload="webGLStart();"', body)
        self.assertTrue(body.endswith(b'<div id="score29"><br/><div id="result"></div></body></html>\n'))
        for path in ("/turtles", "/turtle?x=1", "/alice/", "/img"):
            self.assertEqual(get(path), body, path)

    def test_images(self):
        sizes = [64, 64, 64, 64, 64, 32, 32, 64]
        images = []
        for k, size in enumerate(sizes):
            head, body = self.http().request(f"GET /img/{k} HTTP/1.1")
            self.assertEqual(head, head_200("image/png", len(body)), k)
            png = Png(body)
            self.assertEqual((png.width, png.height, png.depth, png.colour_type), (size, size, 8, 6), k)
            self.assertEqual(png.chunk("bKGD"), b"\x00\xff\x00\xff\x00\xff", k)
            images.append(png)
        self.assertEqual(get("/img/8"), get("/img/7"))
        self.assertEqual(get("/img/-1"), get("/img/7"))
        self.assertEqual(get("/img/abc"), get("/img/0"))
        head, body = self.http().request("HEAD /img/3 HTTP/1.1", with_body=False)
        self.assertEqual(head, head_200("image/png"))

        top, face, right, back, left, white, orange, stone = images
        # The glows: opaque centre, clear edge, white and red-orange.
        for glow, colour in ((white, (255, 255, 255)), (orange, (255, 80, 16))):
            self.assertEqual(glow.pixel(16, 16)[:3], colour)
            self.assertEqual([glow.pixel(x, y)[3] for x in (15, 16) for y in (15, 16)], [255] * 4)
            self.assertEqual(glow.pixel(0, 0)[3], 0)
            self.assertEqual(glow.pixel(16, 0)[3], 0)
        # The turtle: brown shell in the middle, head at the left of the top
        # view, the two sides mirror images of each other.
        brown = top.pixel(34, 20)
        self.assertGreater(brown[0], brown[2] + 40)
        self.assertEqual(top.pixel(63, 0)[3], 0)
        self.assertGreater(top.pixel(4, 32)[0], 200)  # cream head at the left edge
        self.assertEqual([[right.pixel(63 - x, y) for x in range(64)] for y in range(64)],
                         [[left.pixel(x, y) for x in range(64)] for y in range(64)])
        self.assertNotEqual(face.rows, back.rows)
        # The stone: grey, its edges and corners darker than its middle.
        inside = stone.pixel(32, 32)
        self.assertLess(max(inside[:3]) - min(inside[:3]), 20)
        self.assertLess(sum(stone.pixel(0, 0)[:3]), sum(inside[:3]))
        edge = sum(sum(stone.pixel(x, 1)[:3]) for x in range(16, 48))
        middle = sum(sum(stone.pixel(x, 32)[:3]) for x in range(16, 48))
        self.assertLess(edge, middle)


class Revalidation(WebTest):
    def not_modified(self, etag):
        return b"HTTP/1.1 304 Not Modified\r\nETag: " + etag + b"\r\nCache-Control: no-cache\r\n" + TAIL_200

    def test_documents_keep_their_tag_while_their_bytes_stay(self):
        client = self.client()
        http = self.http()
        tags = {}
        for path in ("/wall", "/coin", "/turtle"):
            tags[path] = etag_of(http.request(f"GET {path} HTTP/1.1")[0])
        self.assertEqual(len(set(tags.values())), 3, tags)
        # Frames pass and the turtle turns: walls and coins are the same
        # bytes, so a browser holding them hears 304 and nothing more.
        for _ in range(3):
            client.command("T L 5")
        for path in ("/wall", "/coin", "/a/coin"):
            head, _ = http.request(f"GET {path} HTTP/1.1", [f"If-None-Match: {tags['/' + path.split('/')[-1]].decode()}"],
                                   with_body=False)
            self.assertEqual(head, self.not_modified(tags["/" + path.split("/")[-1]]), path)
        # The turtles carry the tick, which has moved on: their bytes are new.
        head, body = http.request("GET /turtle HTTP/1.1", [f"If-None-Match: {tags['/turtle'].decode()}"])
        self.assertEqual(json.loads(body)[0]["tid"], 0)
        self.assertNotEqual(etag_of(head), tags["/turtle"])
        # A coin thrown onto the field changes the coins' bytes and tag.
        client.command("O B")
        self.assertTrue(client.command("O X").ok)
        head, body = http.request("GET /coin HTTP/1.1", [f"If-None-Match: {tags['/coin'].decode()}"])
        self.assertEqual(len(json.loads(body)), 1)
        self.assertNotIn(etag_of(head), (None, tags["/coin"]))

    def test_cameras_are_tagged_by_their_bytes(self):
        alice = self.client()
        alice.command("N " + hex_text("alice"))
        http = self.http()
        tag = {path: etag_of(http.request(f"GET {path} HTTP/1.1")[0]) for path in ("/camera", "/alice/camera")}
        self.assertNotIn(None, tag.values())
        self.assertNotEqual(tag["/camera"], tag["/alice/camera"])
        # The default camera and a turtle that stands still stay the same
        # bytes: 304, however many frames pass; another name with the same
        # camera gets the same tag.
        for path, held in (("/camera", "/camera"), ("/nobody/camera", "/camera"), ("/ALICE/camera", "/alice/camera")):
            head, _ = http.request(f"GET {path} HTTP/1.1", [f"If-None-Match: {tag[held].decode()}"], with_body=False)
            self.assertEqual(head, self.not_modified(tag[held]), path)
        # Alice turns: her camera looks elsewhere, with a new tag.
        self.assertTrue(alice.command("T L 90").ok)
        head, body = http.request("GET /alice/camera HTTP/1.1", [f"If-None-Match: {tag['/alice/camera'].decode()}"])
        self.assertEqual(head, json_head_200(head, len(body)))
        self.assertNotIn(etag_of(head), (None, tag["/alice/camera"]))


class Requests(WebTest):
    def test_head_and_post_send_the_headers_only(self):
        http = self.http()
        for method in ("HEAD", "POST", "head"):
            head, _ = http.request(f"{method} /turtle HTTP/1.1", with_body=False)
            self.assertEqual(head, json_head_200(head), method)
        # Nothing followed the empty line: the next response starts right away.
        head, body = http.request("GET /coin HTTP/1.1")
        self.assertEqual((head, body), (json_head_200(head, 2), b"[]"))

    def test_connection_close(self):
        http = self.http()
        head, body = http.request("GET /coin HTTP/1.1", ["Connection: close"])
        self.assertEqual((head, body), (json_head_200(head, 2), b"[]"))
        self.assertEqual(http.wait_closed(2.0), b"")

        http = self.http()
        http.request("GET /coin HTTP/1.1", ["connection: close"])
        self.assertEqual(http.request("GET /coin HTTP/1.1")[1], b"[]")

    def test_refused_requests_get_no_response(self):
        for request in (b"DELETE /turtle HTTP/1.1\r\n\r\n", b"GE\r\n\r\n"):
            http = self.http()
            http.send(request)
            self.assertEqual(http.wait_closed(3.0), b"", request)
        # A request line that never ends waits for the rest, until the idle time is up.
        http = self.http()
        http.send(b"GET /turtle HTTP/1.1")
        self.assertEqual(http.wait_closed(IDLE + 3.0), b"")

    def test_idle_connection_closes_after_five_seconds(self):
        idle = self.http()
        busy = self.http()
        start = time.monotonic()
        time.sleep(4.0)
        self.assertEqual(busy.request("GET /coin HTTP/1.1")[1], b"[]")
        self.assertEqual(idle.wait_closed(4.0), b"")
        self.assertGreater(time.monotonic() - start, IDLE - 0.5)
        # A request every 4 seconds keeps a connection open past the idle time.
        time.sleep(max(0.0, start + 8.0 - time.monotonic()))
        self.assertEqual(busy.request("GET /coin HTTP/1.1")[1], b"[]")

    def test_browser_that_stops_reading_is_dropped(self):
        stalled = socket.socket()
        stalled.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        stalled.connect(("127.0.0.1", SCRIPT_PORT))
        self.addCleanup(stalled.close)
        # More of the largest document than the socket buffers hold, never read.
        for _ in range(12):
            stalled.sendall(b"GET /quorvane/script/three.min.js HTTP/1.1\r\n\r\n")
            time.sleep(0.3)  # one request per read
        self.assertEqual(get("/coin"), b"[]")  # everyone else is served meanwhile
        self.program.wait_for_line("error sending data to client", timeout=IDLE + 10)

    def test_script_server(self):
        http = self.http(SCRIPT_PORT)
        head, body = http.request("GET /quorvane/script/quorvane.js HTTP/1.1")
        self.assertEqual(head, head_200("text/javascript", len(body)))
        self.assertIn(b"function webGLStart()", body)
        head, body = http.request("GET /quorvane/script/three.min.js HTTP/1.1")
        self.assertEqual(head, head_200("text/javascript", len(body)))
        self.assertTrue(body.startswith(b"var THREE="), body[:40])
        head, body = http.request("GET /turtle HTTP/1.1")
        self.assertEqual(head, b"HTTP/1.1 404 Not Found\r\nServer: Quorvane/0.1\r\n"
                               b"Content-Type: text/html; charset=iso-8859-1\r\nContent-Length: 136\r\n\r\n")
        self.assertEqual(body, NOT_FOUND_PAGE)
        head, _ = http.request("HEAD /quorvane/script/other.js HTTP/1.1", with_body=False)
        self.assertEqual(head, b"HTTP/1.1 404 Not Found\r\nServer: Quorvane/0.1\r\n\r\n")


class PrivateMode(WebTest):
    def test_other_computer_is_refused_and_local_browser_served(self):
        for port in (WEB_PORT, SCRIPT_PORT):
            other = self.http(port, source="127.0.0.2")
            self.assertEqual(other.wait_closed(3.0), b"")
            self.program.wait_for_line(f"accept_connection(): reject connection from 127.0.0.2 {other.port}")
        self.assertEqual(get("/coin"), b"[]")

    def test_key_at_lets_other_computers_in(self):
        self.program.key("at")
        self.program.wait_for_line("entering public mode")
        for port, path in ((WEB_PORT, "/coin"), (SCRIPT_PORT, "/quorvane/script/quorvane.js")):
            head, _ = self.http(port, source="127.0.0.2").request(f"GET {path} HTTP/1.1")
            self.assertTrue(head.startswith(b"HTTP/1.1 200 OK\r\n"), (port, head))

        # Going private again turns away new connections only: the open one goes on.
        kept = self.http(source="127.0.0.2")
        self.assertEqual(kept.request("GET /coin HTTP/1.1")[1], b"[]")
        self.program.key("at")
        self.program.wait_for_line("entering private mode")
        refused = self.http(source="127.0.0.2")
        self.assertEqual(refused.wait_closed(3.0), b"")
        self.assertEqual(kept.request("GET /coin HTTP/1.1")[1], b"[]")


def error_title_pixels(view):
    """The red pixels where the communication error overlay writes its title
    (window x 25..300, baseline 384 from the lower left)."""
    return [p for x in range(25, 300) for row in range(384, 396)
            for p in [view.window(x, 511 - row)] if p[0] > 150 and p[1] < 80 and p[2] < 80]


class TakenPorts(harness.QuorvaneTest):
    """With the window, the program runs on when a port is taken; without one
    it ends with status 1 after saying which port, so a supervisor sees it."""
    start_program_in_setup = False

    def taken(self, port, line):
        """Starts the program while another holds the port; the program, or
        None once the headless program has ended as it must."""
        self.hold_port(port)
        program = self.start_program(wait_port=False)
        program.wait_for_line(line)
        if harness.HEADLESS:
            self.assertEqual(program.wait_exit(), 1)
            return None
        return program

    def test_viewer_port_taken(self):
        # The overlay it shows in the window: test_field_display's CommunicationError.
        program = self.taken(WEB_PORT, "httpd(): cannot bind to port 2280")
        if program is None:
            return
        program.wait_for_port()
        program.wait_for_port(SCRIPT_PORT)
        self.assertEqual(self.client().command("Q A").text, "1")  # the turtle server is unaffected

    @unittest.skipUnless(harness.HEADLESS, "with the window: test_startup's PortTaken")
    def test_turtle_port_taken(self):
        self.taken(harness.TURTLE_PORT, "cannot bind to port 2222")

    def test_script_port_taken(self):
        program = self.taken(SCRIPT_PORT, "httpd(): cannot bind to port 2281")
        if program is None:
            return
        program.wait_for_port()
        program.wait_for_port(WEB_PORT)
        self.assertEqual(get("/coin"), b"[]")
        client = self.client()
        for _ in range(2):  # paced: the second is answered only after a frame
            self.assertTrue(client.command("T L 1").ok)
        self.assertEqual(error_title_pixels(FieldView(program)), [])  # the viewer itself is unaffected


if __name__ == "__main__":
    unittest.main()
