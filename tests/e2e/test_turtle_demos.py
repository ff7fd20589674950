"""The turtle-module programs that Python ships (Debian's python3.11-examples,
run from where it installs them, unchanged) on the real program: what they
leave on the floor is what Python's own module draws for them on its canvas
(recorded by turtle_reference.py under Xvfb, kept compressed in
turtle_references/ beside this file with the hash of the program it came
from), and a program
that waits for clicks gets them from its page in Chromium."""

import gzip
import hashlib
import json
import math
import subprocess
import sys
import tempfile
import threading
import unittest
from pathlib import Path

import harness
from client_programs import PYTHON_CLIENT, run_turtle_program, start_turtle_program
from field_view import wait_view
from test_web_browser import BROWSER_DIR, NODE_WAIT, on_screen

sys.path.insert(0, str(PYTHON_CLIENT))
from quorvane import fills  # noqa: E402  the even-odd rule of the client's fills

DEMOS = Path("/usr/lib/python3.11/turtledemo")
REFERENCES = Path(__file__).resolve().parent / "turtle_references"
RECORDER = Path(__file__).resolve().parent / "turtle_reference.py"
# The module as Debian installs it, with its toolkit (python3-tk).
DEBIAN_PYTHON = "/usr/bin/python3"
RED = (255, 0, 0)
WHITE = (255, 255, 255)


def reference(name):
    """What the module's canvas shows for the demo: the cached record, or a
    new one when the program changed (its hash is not the record's)."""
    source = DEMOS / f"{name}.py"
    digest = hashlib.sha256(source.read_bytes()).hexdigest()
    cached = REFERENCES / f"{name}.json.gz"
    if cached.exists():
        record = json.loads(gzip.decompress(cached.read_bytes()))
        if record.get("source_sha256") == digest:
            return record
    REFERENCES.mkdir(exist_ok=True)
    with tempfile.NamedTemporaryFile(suffix=".json") as fresh:
        subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1024x768x24", DEBIAN_PYTHON, str(RECORDER),
                        str(source), fresh.name], check=True, timeout=600, cwd=DEMOS)
        record = json.loads(Path(fresh.name).read_text())
    record["source_sha256"] = digest
    cached.write_bytes(gzip.compress(json.dumps(record).encode(), mtime=0))
    return record


def to_field(point, world):
    """A world point of the record on the field, as the stand-in maps it."""
    if world is None:
        return point
    llx, lly, urx, ury = world
    return (-256 + (point[0] - llx) * 512 / (urx - llx), -256 + (point[1] - lly) * 512 / (ury - lly))


def distance_to_piece(p, a, b):
    ax, ay = a
    dx, dy = b[0] - ax, b[1] - ay
    t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, ((p[0] - ax) * dx + (p[1] - ay) * dy) / (dx * dx + dy * dy)))
    return math.dist(p, (ax + t * dx, ay + t * dy))


def line_samples(record):
    """(x, y, colour) at the middles of the record's line pieces that lie
    inside the field and are at least 2 units long, but for those that a
    later line piece of another colour draws over (within its half width
    and a unit)."""
    pieces = []
    for item in record["items"]:
        if item["kind"] != "line" or item["fill"] is None:
            continue
        points = [to_field(p, record["world"]) for p in item["points"]]
        for a, b in zip(points, points[1:]):
            pieces.append((a, b, tuple(item["fill"]), item["width"]))
    kept = []
    for k, (a, b, colour, _) in enumerate(pieces):
        middle = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        if math.dist(a, b) < 2 or max(abs(middle[0]), abs(middle[1])) > 250:
            continue
        if any(other != colour and distance_to_piece(middle, c, d) < width / 2 + 1
               for c, d, other, width in pieces[k + 1:]):
            continue
        kept.append((*middle, colour))
    return kept


def near_colour(view, x, y, colour, reach=1):
    """Whether the field shows the colour within `reach` units of (x, y)."""
    return any(view.field(x + dx, y + dy) == colour
               for dx in range(-reach, reach + 1) for dy in range(-reach, reach + 1))


class Demos(harness.QuorvaneTest):
    # The module's canvas is white and its pens start black.
    program_args = ("--background", "255,255,255")

    def run_demo(self, name):
        code, out, err = run_turtle_program(DEMOS / f"{name}.py", timeout=600)
        self.assertEqual(code, 0, f"stdout: {out}\nstderr: {err}")
        self.assertNotIn("Traceback", err)
        return out, err

    def assert_floor_has_the_references_lines(self, name, least=0.95):
        samples = line_samples(reference(name))
        self.assertGreater(len(samples), 20)
        missing = []

        def drawn(view):
            missing[:] = [s for s in samples if not near_colour(view, *s)]
            return len(missing) <= (1 - least) * len(samples)
        try:
            wait_view(self.program, drawn, f"{name}'s lines")
        except AssertionError:
            self.fail(f"{len(missing)} of {len(samples)} of {name}'s line pieces are not on the "
                      f"floor, such as {missing[:5]}")

    def test_tree_of_a_thousand_clones(self):
        out, _ = self.run_demo("tree")
        self.assertIn("done:", out)
        self.assert_floor_has_the_references_lines("tree")

    def test_peace_in_colours_of_the_window_systems_database(self):
        self.run_demo("peace")
        self.assert_floor_has_the_references_lines("peace")

    def test_chaos_in_world_coordinates_zoomed(self):
        self.run_demo("chaos")
        self.assert_floor_has_the_references_lines("chaos")


def stamp_samples(record):
    """(x, y, colour) at the middles of the record's filled polygons (the
    stamps) inside the field that no later polygon covers there."""
    polygons = [([to_field(p, record["world"]) for p in item["points"]], tuple(item["fill"]))
                for item in record["items"] if item["kind"] == "polygon" and item["fill"]]
    kept = []
    for k, (corners, colour) in enumerate(polygons):
        middle = (sum(p[0] for p in corners) / len(corners), sum(p[1] for p in corners) / len(corners))
        if max(map(abs, middle)) > 250 or not fills.even_odd_inside(corners, *middle):
            continue
        if any(fills.even_odd_inside(later, *middle) for later, _ in polygons[k + 1:k + 200]):
            continue
        kept.append((*middle, colour))
    return kept


class Stamps(harness.QuorvaneTest):
    # Penrose stamps some 28,000 tiles: on a headless field of a thousand
    # frames a second it takes a minute instead of a few.
    headless = True
    program_args = ("--tick-rate", "1000", "--background", "255,255,255")

    def test_penrose_tiles_stamped_in_their_colours_where_the_canvas_has_them(self):
        code, out, err = run_turtle_program(DEMOS / "penrose.py", timeout=600)
        self.assertEqual(code, 0, err)
        self.assertIn("17820 pieces", out)
        samples = stamp_samples(reference("penrose"))
        self.assertGreater(len(samples), 1000)
        missing = []

        def stamped(view):
            missing[:] = [s for s in samples if not near_colour(view, *s)]
            return len(missing) <= 0.05 * len(samples)
        try:
            wait_view(self.program, stamped, "penrose's tiles")
        except AssertionError:
            self.fail(f"{len(missing)} of {len(samples)} tiles are not on the floor, such as {missing[:5]}")


def shape_samples(record, step=5):
    """(x, y, colour) on a grid inside the record's turtle shapes, in their
    fill colours: inside the field, clear of the outline by its width and
    two units, where no later shape or polygon lies."""
    covers = [([to_field(p, record["world"]) for p in item["points"]], item)
              for item in record["items"] if item["kind"] in ("shape", "polygon")]
    kept = []
    for k, (corners, item) in enumerate(covers):
        if item["kind"] != "shape" or not item["fill"]:
            continue
        clear = item["width"] / 2 + 2
        sides = list(zip(corners, corners[1:] + corners[:1]))
        xs, ys = [p[0] for p in corners], [p[1] for p in corners]
        for x in range(math.ceil(min(xs)), math.floor(max(xs)) + 1, step):
            for y in range(math.ceil(min(ys)), math.floor(max(ys)) + 1, step):
                if (max(abs(x), abs(y)) > 250 or not fills.even_odd_inside(corners, x, y)
                        or min(distance_to_piece((x, y), a, b) for a, b in sides) < clear
                        or any(fills.even_odd_inside(later, x, y) for later, _ in covers[k + 1:])):
                    continue
                kept.append((x, y, tuple(item["fill"])))
    return kept


class LiveShapes(harness.QuorvaneTest):
    """Programs whose pictures are their turtles: the shapes show on the
    field as the canvas shows them, and go when the program does."""
    program_args = ("--background", "255,255,255")

    def assert_shapes_show_and_go_with_a_killed_program(self, name, least):
        samples = shape_samples(reference(name))
        self.assertGreater(len(samples), least)
        program = start_turtle_program(self, DEMOS / f"{name}.py", cwd=DEMOS)
        for stream in (program.stdout, program.stderr):
            threading.Thread(target=stream.read, daemon=True).start()
        missing = []

        def shown(view):
            missing[:] = [s for s in samples if not near_colour(view, *s)]
            return len(missing) <= 0.05 * len(samples)
        try:
            wait_view(self.program, shown, f"{name}'s turtles")
        except AssertionError:
            self.fail(f"{len(missing)} of {len(samples)} points of {name}'s turtles do not show "
                      f"their colour, such as {missing[:5]}")
        # It waits for keys: killed, its shapes go, and what it wrote stays.
        program.kill()
        program.wait()
        view = wait_view(self.program, lambda v: all(v.field(x, y) == WHITE for x, y, _ in samples),
                         f"{name}'s turtles gone")
        self.assertTrue(any(view.field(x, y) != WHITE for x in range(-150, 150)
                            for y in range(-260, -215)), "the written text went too")

    def test_hanoi_discs_in_six_colours_stretched_along(self):
        self.assert_shapes_show_and_go_with_a_killed_program("minimal_hanoi", 200)

    def test_sorting_blocks_stretched_across_with_gaps_between(self):
        self.assert_shapes_show_and_go_with_a_killed_program("sorting_animate", 500)


class Clicks(harness.QuorvaneTest):
    program_args = ("--background", "255,255,255")

    def page_of(self, name):
        """Runs the demo; the address of the page it prints."""
        program = start_turtle_program(self, DEMOS / f"{name}.py")
        address = None
        for line in program.stderr:
            if "/play/" in line:
                address = line.split()[-1]
                break
        self.assertIsNotNone(address, f"{name} printed no page")
        threading.Thread(target=program.stderr.read, daemon=True).start()
        threading.Thread(target=program.stdout.read, daemon=True).start()
        return address

    def use_page(self, address, steps):
        """Chromium takes the steps on the page; the events it posted."""
        node = subprocess.run(["node", str(BROWSER_DIR / "click_page.js"), address, json.dumps(steps)],
                              capture_output=True, text=True, timeout=NODE_WAIT)
        self.assertEqual(node.returncode, 0, node.stderr)
        seen = json.loads(node.stdout.splitlines()[-1])
        self.assertEqual(seen["errors"], [])
        self.assertEqual([status for _, status in seen["posted"]], [200] * len(seen["posted"]))
        return seen["posted"]

    def test_colormixer_slider_dragged_on_its_page_follows_and_colours_the_floor(self):
        address = self.page_of("colormixer")
        # Its world is x -1..3, y -0.3..1.3 over the field; the red slider,
        # a turtle shape stretched three times, starts at world (0, 0.5)
        # filled (0.5, 0, 0), beside its track (a grey line 10 wide).
        beside_start, beside_top = (-113, 0), (-113, 160)
        dark_red, red, pink = (128, 0, 0), (255, 0, 0), (255, 128, 128)
        wait_view(self.program, lambda v: v.field(*beside_start) == dark_red, "the red slider")
        # Dragged past the top of its track, it stops at world 1.
        self.use_page(address, [{"drag": [on_screen(-128, 0), on_screen(-128, 200)]}])
        view = wait_view(self.program, lambda v: v.field(*beside_top) == red and
                         v.field(*beside_start) == pink, "the slider at the top, the floor pink")
        self.assertEqual(view.field(-113, 200), pink)   # nothing above the track's end

    def test_paint_draws_and_fills_where_the_page_is_clicked(self):
        address = self.page_of("paint")
        # Right: the pen goes down and a fill begins; left: go there; right: fill.
        corners = [(100, 0), (100, 100), (0, 100), (0, 0)]
        steps = [{"click": on_screen(0, 0), "button": "right"}]
        steps += [{"click": on_screen(x, y)} for x, y in corners]
        steps += [{"click": on_screen(0, 0), "button": "right"}]
        posted = self.use_page(address, steps)
        self.assertGreaterEqual(len(posted), 2 * len(steps))   # each click and its release
        inside = [(30, 30), (70, 30), (70, 70), (30, 70), (50, 50)]
        edges = [(50, 0), (100, 50), (50, 100), (0, 50)]
        view = wait_view(self.program, lambda v: all(v.field(x, y) == RED for x, y in inside + edges),
                         "the red square that the clicks drew and filled")
        for x, y in ((150, 50), (50, 150), (-50, 50), (50, -50)):
            self.assertEqual(view.field(x, y), WHITE)


if __name__ == "__main__":
    unittest.main()
