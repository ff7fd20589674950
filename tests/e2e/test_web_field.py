"""What the web viewer gets of the whole field from the real program: the
floor picture (/floor, decoded here and compared with the window's pixels)
with its ETag and 304 revalidation, the laid cards (/card) and their faces
(/card/N), the viewer page naming the script server on the host the browser
asked for, and ride-along names that browsers percent-escape."""

import math
import time
import unittest

import harness
from field_view import FieldView, wait_view
from test_web_http import WebTest, hex_text
from web_client import HttpConnection, Png, get, strict_json

RED = (255, 0, 0)
GREEN = (0, 255, 0)
FLOOR_READBACK_WAIT = 0.2  # seconds, well past the 40 ms between two floor read-backs
DEFAULT_SCRIPTS = b'src="http://127.0.0.1:2281/quorvane/script/quorvane.js"'


def header(head, name):
    """The value of one response header, or None."""
    for line in head.split(b"\r\n")[1:]:
        if line.lower().startswith(name.lower().encode() + b": "):
            return line.split(b": ", 1)[1].decode()
    return None


def floor_pixel(png, x, y):
    """The /floor pixel of the field unit square whose lower-left corner is (x, y)."""
    return png.pixel(math.floor(x) + 256, 255 - math.floor(y))[:3]


class WebFieldTest(WebTest):
    def frames_passed(self, client):
        """Returns once the floor picture of a frame that saw the client's
        last command is published: a changed floor is published by the first
        frame at least 40 ms after the one published before, and before the
        next frame starts; each paced command is read only after a frame."""
        time.sleep(FLOOR_READBACK_WAIT)
        for _ in range(4):
            self.assertTrue(client.command("T L 0").ok)


class Floor(WebFieldTest):
    def test_floor_is_the_window_floor_and_revalidates_by_its_version(self):
        pen = self.client()
        for line in ("J -100 0", "K 1 0 0", "W 3", "P D", "J 100 0", "J 150 100", "P U", "J -200 -200"):
            self.assertTrue(pen.command(line).ok, line)
        view = wait_view(self.program, lambda v: v.field(140, 80) == RED, "the trail in the window")
        self.frames_passed(pen)
        http = self.http()
        head, body = http.request("GET /floor HTTP/1.1")
        self.assertTrue(head.startswith(b"HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n"), head)
        self.assertEqual(header(head, "Cache-Control"), "no-cache")
        etag = header(head, "ETag")
        self.assertRegex(etag, r'^"[0-9a-f]+-[0-9]+"$')
        png = Png(body)
        self.assertEqual((png.width, png.height, png.colour_type), (512, 512, 2))
        for x, y in ((-90, 0), (0, 0), (0, -1), (90, 0), (125, 50)):
            self.assertEqual(floor_pixel(png, x, y), RED, (x, y))
        # Everything but the turtle, which the window draws over the floor, is
        # the window's own pixels.
        differ = [(x, y) for y in range(-256, 256) for x in range(-256, 256)
                  if math.hypot(x + 200, y + 200) > 20 and floor_pixel(png, x, y) != view.field(x, y)]
        self.assertEqual(differ[:10], [], f"{len(differ)} pixels differ from the window")

        # The browser that has this version gets 304 without a body, on the
        # same connection, in every form of If-None-Match that names it.
        for names in (etag, "W/" + etag, '"other", ' + etag, "*"):
            head, _ = http.request("GET /floor HTTP/1.1", ["If-None-Match: " + names], with_body=False)
            self.assertEqual(head, b"HTTP/1.1 304 Not Modified\r\nETag: " + etag.encode() +
                             b"\r\nCache-Control: no-cache\r\nConnection: Keep-Alive\r\n"
                             b"Server: Quorvane/0.1\r\n\r\n", names)
        head, body = http.request("GET /alice/floor HTTP/1.1", ['If-None-Match: "other"'])
        self.assertEqual((header(head, "ETag"), len(body)), (etag, len(get("/floor"))))

        # Moving with the pen up leaves the version; C F erases the trail, a
        # new picture; erasing the empty floor again paints the same.
        pen.command("J 50 50")
        self.frames_passed(pen)
        head, _ = http.request("GET /floor HTTP/1.1", ["If-None-Match: " + etag], with_body=False)
        self.assertTrue(head.startswith(b"HTTP/1.1 304 Not Modified\r\n"), head)
        pen.command("C F")
        self.frames_passed(pen)
        head, body = http.request("GET /floor HTTP/1.1", ["If-None-Match: " + etag])
        erased = header(head, "ETag")
        self.assertNotEqual(erased, etag)
        self.assertEqual(floor_pixel(Png(body), 0, 0), (0, 0, 0))
        pen.command("C F")
        self.frames_passed(pen)
        head, _ = http.request("GET /floor HTTP/1.1", ["If-None-Match: " + erased], with_body=False)
        self.assertTrue(head.startswith(b"HTTP/1.1 304 Not Modified\r\n"), head)

        # A new trail is a new version, with the new pixels.
        for line in ("K 0 1 0", "P D", "J 50 -50"):
            pen.command(line)
        self.frames_passed(pen)
        head, body = http.request("GET /floor HTTP/1.1", ["If-None-Match: " + erased])
        self.assertNotEqual(header(head, "ETag"), erased)
        self.assertEqual(floor_pixel(Png(body), 50, 0), GREEN)
        head, _ = http.request("HEAD /floor HTTP/1.1", with_body=False)
        self.assertEqual(header(head, "ETag"), header(http.request("GET /floor HTTP/1.1")[0], "ETag"))
        self.assertIsNone(header(head, "Content-Length"))

    def test_battle_floor_comes_with_the_floor(self):
        client = self.client()
        self.assertTrue(client.command("J 230 230").ok)  # clear of the pixels compared below
        self.assertTrue(client.command("!").ok)
        http = self.http()

        def battle_floor():
            head, body = http.request("GET /floor HTTP/1.1")
            png = Png(body) if head.startswith(b"HTTP/1.1 200 ") else None  # 404 before the first frame
            return png if png and floor_pixel(png, 0, 0)[0] > 0 else None

        png = harness.wait_until(battle_floor, what="the battle floor in /floor")
        view = FieldView(self.program)
        for x, y in ((-200, -180), (0, 0), (120, 33)):
            r, g, b = floor_pixel(png, x, y)
            self.assertTrue(r <= 89 and g <= 7 and b == 0, (x, y, (r, g, b)))
            self.assertEqual((r, g, b), view.field(x, y), (x, y))


class FineFloor(WebFieldTest):
    def test_the_fine_floor_is_drawn_once_asked_for_from_the_same_marks_four_times_finer(self):
        pen = self.client()
        # A line drawn before anybody asked for the fine floor, and one after:
        # the first comes from the kept marks, the second as it is drawn.
        for line in ("J -100 -40", "K 1 0 0", "W 1", "P D", "J 100 -40", "P U"):
            self.assertTrue(pen.command(line).ok, line)
        self.frames_passed(pen)
        http = self.http()
        # The first to ask gets the floor, which is drawn finer from now on.
        self.assertEqual(Png(http.request("GET /floor?scale=4 HTTP/1.1")[1]).width, 512)

        def fine_floor():
            png = Png(http.request("GET /floor?scale=4 HTTP/1.1")[1])
            return png if png.width == 2048 else None

        png = harness.wait_until(fine_floor, what="the fine floor")
        self.assertEqual((png.width, png.height), (2048, 2048))
        for line in ("K 0 1 0", "J -100 40", "P D", "J 100 40", "P U", "J -200 -200"):
            self.assertTrue(pen.command(line).ok, line)
        self.frames_passed(pen)
        time.sleep(0.3)  # the fine floor is read back every 200 ms at most
        png = fine_floor()
        # Four pixels a unit: the 1-unit lines are 4 pixels thick, where /floor has 1.
        at = lambda x, y: png.pixel(int((x + 256) * 4), int((256 - y) * 4))[:3]
        column = lambda x, y0, y1, colour: sum(png.pixel(int((x + 256) * 4), row)[:3] == colour
                                               for row in range(int((256 - y1) * 4), int((256 - y0) * 4)))
        for x in (-90, 0, 90):
            self.assertEqual(column(x, -44, -36, RED), 4, x)
            self.assertEqual(column(x, 36, 44, GREEN), 4, x)
        self.assertEqual(at(0, 0), (0, 0, 0))
        normal = Png(get("/floor"))
        self.assertEqual(sum(floor_pixel(normal, 0, y) == RED for y in range(-44, -36)), 1)


class Cards(WebFieldTest):
    def test_laid_cards_in_drawing_order_and_their_faces(self):
        self.assertEqual(strict_json(get("/card")), [])
        client = self.client()
        for line in ("Z 1 -200 -200", "Z 14 0 0", "Z 27 30 40", "Z 1 10.5 10", "Z -27 0 0"):
            self.assertTrue(client.command(line).ok, line)
        # Bottom first, as the window draws them: the ace of clubs laid again is on top.
        self.assertEqual(strict_json(get("/nobody/card")),
                         [{"card": 14, "x": 0, "y": 0}, {"card": 1, "x": 10.5, "y": 10}])
        self.assertIn(b'{"card":14,"x":0.000000,"y":0.000000}', get("/card"))

        faces = {}
        for n in (1, 14, 53):
            head, body = self.http().request(f"GET /card/{n} HTTP/1.1")
            self.assertTrue(head.startswith(b"HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n"), n)
            faces[n] = Png(body)
            self.assertEqual((faces[n].width, faces[n].height, faces[n].colour_type), (75, 104, 6), n)
            self.assertEqual(faces[n].pixel(0, 0)[3], 0, "rounded corner")
            self.assertGreater(min(faces[n].pixel(8, 52)[:3]), 200, "light face")
        pip = lambda face: face.pixel(37, 52)[:3]  # the ace's one big pip
        self.assertLess(max(pip(faces[1])), 80, "clubs are black")
        self.assertTrue(pip(faces[14])[0] > 150 and pip(faces[14])[1] < 80, "hearts are red")
        for n in (0, 54, "x"):
            head, _ = self.http().request(f"GET /card/{n} HTTP/1.1")
            self.assertTrue(head.startswith(b"HTTP/1.1 404 Not Found\r\n"), n)


class AnyComputer(WebFieldTest):
    program_args = ("--public-url", "http://field-3.example.org:8080/")

    def test_page_names_the_script_server_on_the_host_asked_for_when_it_names_this_program(self):
        http = self.http()
        today = http.request("GET / HTTP/1.1")[1]
        self.assertIn(DEFAULT_SCRIPTS, today)
        cases = {
            "127.0.0.1:2280": today,
            "127.0.0.1": today,
            "localhost:2280": today.replace(b"127.0.0.1", b"localhost"),
            "Field-3.example.org:80": today.replace(b"127.0.0.1", b"Field-3.example.org"),
        }
        # A host that names no address or name of this program's is never taken.
        hostile = ["192.0.2.10:2280", "[2001:db8::7]:2280", "evil.example", "field-3.example.org.evil.example",
                   'x"><script src="http://evil/e.js"></script>', "a b", "a:2280:1", "a:port", "[::1",
                   "[::1]x", "[a]", "a.b/c", "a:70000", "", "x" * 300]
        cases.update({value: today for value in hostile})
        for value, page in cases.items():
            self.assertEqual(http.request("GET / HTTP/1.1", [f"Host: {value}"])[1], page, value)
        # Any path that gets the page, with the header name in any case.
        self.assertEqual(get_with("/alice/", "host: localhost:2280"), cases["localhost:2280"])


def get_with(path, *headers):
    connection = HttpConnection()
    try:
        return connection.request(f"GET {path} HTTP/1.1", list(headers))[1]
    finally:
        connection.close()


class EscapedNames(WebFieldTest):
    def test_ride_along_names_are_percent_decoded_once(self):
        names = {"my bot": (10, 20), "Zoë": (-30, 40), "100%": (50, -60), "a/b": (70, 80), "%41": (-90, -100)}
        for name, (x, y) in names.items():
            client = self.client()
            for line in (f"N {hex_text(name)}", f"J {x} {y}", "T E"):
                self.assertTrue(client.command(line).ok, line)

        def camera(path):
            c = strict_json(get(path))
            return (c["x0"], c["y0"], c["z0"])

        above = (0, 0, 450)
        for path, expected in (("/my%20bot/camera", (10, 20, 10)), ("/MY%20Bot/camera", (10, 20, 10)),
                               ("/Zo%C3%AB/camera", (-30, 40, 10)), ("/zo%c3%ab/camera", (-30, 40, 10)),
                               ("/100%/camera", (50, -60, 10)), ("/100%25/camera", (50, -60, 10)),
                               ("/a%2Fb/camera", (70, 80, 10)),  # one segment, named a/b
                               ("/%2541/camera", (-90, -100, 10)),  # decoded once: %41
                               ("/my%2/camera", above), ("/my%00bot/camera", above), ("/A/camera", above)):
            self.assertEqual(camera(path), expected, path)


if __name__ == "__main__":
    unittest.main()
