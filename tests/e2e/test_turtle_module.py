"""Programs written for Python's turtle module, run unchanged through
`python3 -m quorvane run` against the real program: what they draw is on the
floor where and in the colour the turtle module would draw it."""

import math
import time
import unittest

import harness
import web_client
from client_programs import run_turtle_program, start_turtle_program
from field_view import FieldView, wait_view

PROGRAMS = harness.REPO / "tests" / "e2e" / "turtle_programs"
BLACK = (0, 0, 0)


class TurtleModule(harness.QuorvaneTest):
    def run_program(self, name):
        code, out, err = run_turtle_program(PROGRAMS / name)
        self.assertEqual(code, 0, f"stdout: {out}\nstderr: {err}")
        self.assertNotIn("Traceback", err)
        return out, err

    def wait_colours(self, points, what):
        """The view once every (x, y, colour) shows its colour at that field pixel."""
        seen = []

        def check(view):
            seen[:] = [(x, y, c, view.field(x, y)) for x, y, c in points if view.field(x, y) != c]
            return not seen

        try:
            return wait_view(self.program, check, what)
        except AssertionError as error:
            raise AssertionError(f"{error}; (x, y, wanted, seen): {seen}") from None

    def test_module_functions_draw_lines_arcs_fills_and_text(self):
        _, err = self.run_program("module_functions.py")
        self.assertEqual(err, "")
        yellow, green, blue, fill = (255, 255, 0), (0, 255, 0), (0, 0, 255), (0, 128, 255)
        hexagon_side = -200 + 40 * math.cos(math.radians(30))   # x of its east side
        view = self.wait_colours([
            (40, -1, yellow), (79, 40, yellow), (40, 79, yellow), (-1, 40, yellow),
            (-91, 70, green), (-120, 99, green),            # the half circle's east and top
            (math.floor(hexagon_side), -60, blue),     # the hexagon's straight east side
            (130, -70, fill),                              # inside the filled square
            (100, -70, (255, 255, 255)),                   # its outline, drawn again on top
        ], "the module functions' drawing")
        self.assertEqual(view.field(-151, 70), BLACK)        # the half circle's west half
        self.assertEqual(view.field(-161, -60), BLACK)       # where a round circle would pass
        magenta = sum(view.field(x, y) == (255, 0, 255)
                      for x in range(60, 140) for y in range(-204, -186))
        self.assertGreater(magenta, 40, "the text's pixels")

    def test_several_turtles_draw_each_its_own_line(self):
        self.run_program("several_turtles.py")
        view = self.wait_colours([(x, y, c) for x in (-90, 0, 90) for y, c in
                                  ((149, (255, 0, 0)), (119, (0, 255, 255)))],
                                 "a red and a cyan line")
        self.assertEqual(view.field(0, 135), BLACK)

    def test_stars_that_cross_themselves_are_filled_by_the_even_odd_rule(self):
        _, err = self.run_program("filled_stars.py")
        self.assertEqual(err, "")
        yellow, lime = (255, 255, 0), (0, 255, 0)
        # The five-point star's corners, from (-200, -150) turning left by 144.
        tips, x, y = [], -200.0, -150.0
        for k in range(5):
            tips.append((x, y))
            x += 150 * math.cos(math.radians(144 * k))
            y += 150 * math.sin(math.radians(144 * k))
        middle = (sum(t[0] for t in tips) / 5, sum(t[1] for t in tips) / 5)
        arms = [(middle[0] + 0.75 * (tx - middle[0]), middle[1] + 0.75 * (ty - middle[1]))
                for tx, ty in tips]
        # The 36 points lie on a circle around (100, 100 tan 5°); the middle
        # is filled, as 17 turns wind around it.
        view = self.wait_colours([(100, 9, yellow)]
                                 + [(math.floor(ax), math.floor(ay), lime) for ax, ay in arms],
                                 "the filled stars")
        self.assertEqual(view.field(math.floor(middle[0]), math.floor(middle[1])), BLACK)
        self.assertEqual(view.field(100, 150), BLACK)    # outside the star of 36
        # Its 36 points, filled between the red lines.
        filled = sum(view.field(x, y) == yellow for x in range(0, 200) for y in range(-90, 110))
        self.assertGreater(filled, 4000)

    def test_a_loop_of_two_thousand_moves_draws_them_all(self):
        out, _ = self.run_program("many_moves.py")
        self.assertIn(f"end ({round(200 * math.cos(50), 3)}, {round(200 * math.sin(50), 3)})", out)
        orange = (255, 165, 0)
        points = []
        for i in (300, 800, 1200, 1700, 1990):
            r, angle = i * 0.1, i * 0.025
            points.append((math.floor(r * math.cos(angle)), math.floor(r * math.sin(angle)),
                           orange))
        view = self.wait_colours(points, "the spiral")
        # Between two turns of the spiral (25 apart) the floor stays black.
        self.assertEqual(view.field(math.floor(187.5 * math.cos(50)),
                                    math.floor(187.5 * math.sin(50))), BLACK)


class Shown(harness.QuorvaneTest):
    def test_a_hidden_turtle_is_left_out_of_the_picture_and_the_viewers_document(self):
        client = self.client()
        client.command("J 100 100")
        body = [(x, y) for x in range(92, 109) for y in range(92, 109)]
        wait_view(self.program, lambda v: any(v.field(x, y) != BLACK for x, y in body), "the turtle")
        self.assertTrue(client.command("P H").ok)
        wait_view(self.program, lambda v: all(v.field(x, y) == BLACK for x, y in body), "no turtle")
        self.assertIn(b'"hidden":true', web_client.get("/turtle"))
        self.assertTrue(client.command("P S").ok)
        wait_view(self.program, lambda v: any(v.field(x, y) != BLACK for x, y in body), "the turtle again")
        self.assertNotIn(b"hidden", web_client.get("/turtle"))

    def test_black_on_the_black_floor_names_the_cure_once(self):
        code, _, err = run_turtle_program(PROGRAMS / "black_square.py")
        self.assertEqual(code, 0, err)
        self.assertEqual(err.count("--background 255,255,255"), 1, err)


class LiveShape(harness.QuorvaneTest):
    one_ghost = False
    def test_with_the_tracer_off_a_shape_moves_at_update_and_goes_when_the_program_ends(self):
        program = start_turtle_program(self, PROGRAMS / "shape_on_update.py")
        red = (255, 0, 0)
        # Heading north, stretched: 80 tall and 40 wide around its place.
        first = [(-100, 135, red), (-100, 65, red), (-117, 100, red), (-84, 100, red),
                 (-100, 145, BLACK), (-125, 100, BLACK)]
        later = [(x + 200, y - 200, c) for x, y, c in first]   # at (100, -100)
        gone = [(x, y, BLACK) for x, y, c in first + later if c == red]

        def step(name):
            self.assertEqual(program.stdout.readline().strip(), name)

        step("shown")
        self.wait_colours(first, "the red block at its first place")
        program.stdin.write("\n")
        program.stdin.flush()
        step("moved")
        time.sleep(0.3)   # 30 frames: a redraw would have come
        self.wait_colours(first + [(x, y, BLACK) for x, y, c in later if c == red],
                          "the block still at its first place before update()")
        program.stdin.write("\n")
        program.stdin.flush()
        step("updated")
        self.wait_colours(later + [(x, y, BLACK) for x, y, c in first if c == red],
                          "the block at its new place after update()")
        program.stdin.close()
        err = program.stderr.read()
        self.assertEqual(program.wait(timeout=30), 0, err)
        self.assertEqual("one connection fewer" in err, self.one_ghost, err)
        self.wait_colours(gone, "no block once the program ended")

    wait_colours = TurtleModule.wait_colours


class LiveShapesRedrawn(harness.QuorvaneTest):
    def test_no_block_is_missing_from_any_frame_while_they_are_drawn_again(self):
        program = start_turtle_program(self, PROGRAMS / "moving_blocks.py")
        self.assertEqual(program.stdout.readline().strip(), "moving")
        red = (255, 0, 0)
        # Each block's middle 20 by 40, which its steps of a unit or two never leave.
        middles = [[(x, y) for x in range(-172 + 36 * i, -152 + 36 * i, 2) for y in range(-20, 20, 2)]
                   for i in range(10)]
        wait_view(self.program, lambda v: all(v.field(x, y) == red for m in middles for x, y in m),
                  "the ten blocks")
        for shot in range(15):
            view = FieldView(self.program)
            missing = [i for i, m in enumerate(middles) if any(view.field(x, y) != red for x, y in m)]
            self.assertEqual(missing, [], f"screenshot {shot}: blocks missing")
        program.stdin.close()
        self.assertEqual(program.wait(timeout=30), 0, program.stderr.read())


class LiveShapeOnAFullField(LiveShape):
    # Room for the program's pen and one ghost: it erases and draws again.
    program_args = ("--max-clients", "2")
    one_ghost = True


class WhiteFloor(harness.QuorvaneTest):
    program_args = ("--background", "255,255,255")

    def test_the_modules_black_pen_shows_on_a_white_floor(self):
        code, _, err = run_turtle_program(PROGRAMS / "black_square.py")
        self.assertEqual((code, err), (0, ""))
        view = wait_view(self.program, lambda v: all(v.field(x, y) == BLACK for x, y in
                                                     ((50, 0), (100, 50), (50, 100), (0, 50))),
                         "a black square on the white floor")
        self.assertEqual(view.field(50, 50), (255, 255, 255))
        self.assertEqual(view.field(100, 100), (255, 255, 255))   # the turtle hid there


if __name__ == "__main__":
    unittest.main()
