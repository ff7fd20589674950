"""The field as the window shows it: trails in their four styles, stamped
labels, erasing, turtles in team colours, the battle floor and walls, the
help screen and the view keys. Field point (x, y) is window pixel
(x + 256, y + 256) from the lower left in the top view."""

import json
import threading
import time
import unittest

import harness
import web_client
from field_view import FieldView, wait_view

BLACK = (0, 0, 0)
RED = (255, 0, 0)


def on_battle_floor(pixel):
    """A pixel of the dark red stone floor of battle mode."""
    r, g, b = pixel
    return r <= 89 and g <= 7 and b == 0


def hex_text(text):
    return text.encode().hex().upper()


class FieldTest(harness.QuorvaneTest):
    def pen_client(self, x=0, y=0, color="1 0 0", width=3, style=None):
        """A client whose turtle stands at (x, y) with pen colour and width set."""
        client = self.client()
        for line in (f"J {x} {y}", f"K {color}", f"W {width}") + ((f"L {style}",) if style else ()):
            self.assertTrue(client.command(line).ok, line)
        return client

    def turtles_seen(self, *tids):
        """The web server's records of these turtles: where they really are."""
        self.program.wait_for_port(web_client.WEB_PORT)
        records = {t["tid"]: t for t in json.loads(web_client.get("/turtle"))}
        return [records[tid] for tid in tids]

    def jumps(self, client, points):
        for x, y in points:
            self.assertTrue(client.command(f"J {x} {y}").ok, (x, y))


class Trails(FieldTest):
    def test_line_trail_lands_at_its_field_pixels_in_the_pen_colour(self):
        client = self.pen_client(-100, 0)
        client.command("P D")
        client.command("J 100 0")
        client.command("J 200 200")  # the turtle leaves the line's middle
        # The diagonal piece shows in the frame that shows the turtle gone.
        view = wait_view(self.program, lambda v: v.field(0, 0) == RED and v.field(150, 100) == RED,
                         "a red line through (0, 0) and on to (200, 200)")
        for x in (-90, -50, 0, 50, 90):
            self.assertEqual(view.field(x, 0), RED, f"line at x {x}")
            self.assertEqual(view.field(x, -1), RED, f"3 wide at x {x}")
        for x, y in ((0, 3), (0, -4), (-120, 0), (50, 20)):
            self.assertEqual(view.field(x, y), BLACK, f"nothing at {(x, y)}")
        view.keep("line_trail")

        # C F erases every trail in the next frame.
        client.command("C F")
        view = wait_view(self.program, lambda v: v.field(0, 0) == BLACK, "the trail erased")
        self.assertEqual(view.field(150, 100), BLACK)

    def test_H_repaints_the_floor_in_its_colour_without_the_trails(self):
        client = self.pen_client(-100, -100, color="1 1 0")
        client.command("P D")
        client.command("J 100 -100")
        wait_view(self.program, lambda v: v.field(0, -100) == (255, 255, 0), "a yellow line")
        client.command("H 0 0 1")
        view = wait_view(self.program, lambda v: v.field(0, -100) == (0, 0, 255), "a blue floor")
        self.assertEqual(view.field(-200, 200), (0, 0, 255))
        # The floor stays repainted: later frames restore it from the floor image.
        time.sleep(0.3)
        self.assertEqual(FieldView(self.program).field(0, -100), (0, 0, 255))

    def test_trails_after_a_repaint_show_over_the_new_floor_and_stay(self):
        client = self.pen_client(-100, 50)
        for line in ("P D", "J 100 50", "P U"):
            client.command(line)
        wait_view(self.program, lambda v: v.field(0, 50) == RED, "the first trail")
        client.command("C F")
        for line in ("J -100 -50", "K 0 1 0", "P D", "J 100 -50", "P U", "J 150 0", "T E"):
            client.command(line)
        wait_view(self.program, lambda v: v.field(0, -50) == (0, 255, 0), "the trail after the repaint")
        time.sleep(0.3)  # later frames keep the floor as it is
        view = FieldView(self.program)
        self.assertEqual((view.field(0, -50), view.field(0, 50)), ((0, 255, 0), BLACK))

        # Battle mode repaints the floor with the stone tiles; a trail lies over them.
        client.command("!")
        for line in ["K 1 1 0", "P D"] + ["F 2"] * 20:
            self.assertTrue(client.command(line).ok, line)
        wait_view(self.program, lambda v: v.field(170, 0) == (255, 255, 0), "a trail on the battle floor")
        time.sleep(0.3)
        view = FieldView(self.program)
        self.assertEqual(view.field(160, 0), (255, 255, 0))
        for x, y in ((0, -50), (160, 5), (100, 100)):
            self.assertTrue(on_battle_floor(view.field(x, y)), (x, y))

    def test_a_new_floor_colour_takes_the_old_trails_and_keeps_the_ones_drawn_with_it(self):
        client = self.pen_client(-100, 80)
        for line in ("P D", "J 100 80", "P U"):
            client.command(line)
        wait_view(self.program, lambda v: v.field(0, 80) == RED, "the red trail")
        # The new colour and a trail sent at once, mostly taken in one frame:
        # its marks must go in after the repaint, not under it.
        client.send(b"H 0 0 1\nJ -100 0\nK 0 1 0\nP D\nJ 100 0\nP U\n")
        for _ in range(6):
            self.assertTrue(client.reply().ok)
        for line in ("J -100 -80", "K 1 1 0", "P D", "J 100 -80", "P U", "J 200 200"):
            client.command(line)
        blue = (0, 0, 255)
        wait_view(self.program, lambda v: v.field(0, -80) == (255, 255, 0), "the trail on the blue floor")
        time.sleep(0.3)  # later frames keep the floor as it is
        view = FieldView(self.program)
        for (x, y), colour in (((0, 80), blue), ((0, 0), (0, 255, 0)), ((0, -80), (255, 255, 0)),
                               ((0, 40), blue), ((-200, 200), blue)):
            self.assertEqual(view.field(x, y), colour, (x, y))

    def test_key_c_clears_the_field(self):
        client = self.pen_client(0, 100, color="0 1 0")
        client.command("P D")
        client.command("J 0 -100")
        wait_view(self.program, lambda v: v.field(0, 50) == (0, 255, 0), "a green line")
        self.program.key("c")
        wait_view(self.program, lambda v: v.field(0, 50) == BLACK, "the field cleared")

    def test_point_style_marks_each_position_only(self):
        client = self.pen_client(-150, 150, color="0 1 1", width=5, style="P")
        client.command("P D")
        self.jumps(client, [(-100, 150), (-50, 150), (100, -100)])
        view = wait_view(self.program, lambda v: v.field(-50, 150) == (0, 255, 255), "a point at (-50, 150)")
        self.assertEqual(view.field(-100, 150), (0, 255, 255))
        self.assertEqual(view.field(-102, 148), (0, 255, 255))  # 5 pixels wide
        self.assertEqual(view.field(-75, 150), BLACK)           # none along the way
        self.assertEqual(view.field(-107, 150), BLACK)

    def test_polygon_style_fills_the_last_points(self):
        client = self.pen_client(-200, -200, color="1 0 1", style="S")
        client.command("P D")
        self.jumps(client, [(0, -200), (0, 0), (150, 150)])
        view = wait_view(self.program, lambda v: v.field(-50, -150) == (255, 0, 255), "a filled triangle")
        self.assertEqual(view.field(-10, -100), (255, 0, 255))
        self.assertEqual(view.field(-150, -100), BLACK)         # outside the triangle
        view.keep("polygon_trail")

    def test_brush_curve_shows_when_the_pen_goes_up(self):
        # Dabs are lit in their colour as well: 0.4 red comes out near 0.9.
        client = self.pen_client(-200, 100, color="0.4 0 0", width=12, style="B")
        client.command("P D")
        self.jumps(client, [(-100, 100), (0, 100), (100, 100), (200, 100)])
        time.sleep(0.3)
        client.command("P U")
        client.command("J 0 -150")

        def brushed(view, x):
            # The soft dab: somewhere across the stroke the pen colour shows strongly.
            column = [view.field(x, y) for y in range(94, 107)]
            return any(p[0] > 150 and p[1] < 30 and p[2] < 30 for p in column)

        view = wait_view(self.program, lambda v: brushed(v, -150) and brushed(v, 120), "a brush stroke")
        # The last piece, heading east, tapers to nothing at its end.
        for x in (-190, -150, -50, 50, 120):
            self.assertTrue(brushed(view, x), f"brush at x {x}")
        self.assertEqual(view.field(0, 130), BLACK)
        self.assertEqual(view.field(0, 70), BLACK)
        view.keep("brush_trail")

    def test_S_stamps_text_in_the_pen_colour_that_stays(self):
        client = self.pen_client(-100, -60, color="1 1 1")
        self.assertTrue(client.command("S " + hex_text("HELLO WORLD")).ok)
        client.command("J 150 150")

        def text_pixels(view):
            return sum(view.field(x, y) == (255, 255, 255) for x in range(-100, -20) for y in range(-60, -50))

        # Below the text the floor shows once the turtle has jumped away.
        wait_view(self.program, lambda v: text_pixels(v) > 40 and v.field(-100, -70) == BLACK,
                  "the stamped text, nothing under it")
        time.sleep(0.3)
        self.assertGreater(text_pixels(FieldView(self.program)), 40)

    def test_a_label_stamped_in_the_frame_of_a_trail_piece_of_its_colour_shows(self):
        drawer = self.pen_client(-200, -100, color="1 0.5 0")
        drawer.command("T E")
        drawer.command("P D")
        stamper = self.pen_client(50, 50, color="1 0.5 0")
        # Both in one receive pass, so both in the next frame.
        drawer.send(b"F 40\n")
        stamper.send(("S " + hex_text("HELLO") + "\n").encode())
        drawer.reply()
        stamper.reply()
        stamper.command("J 150 150")

        def text_pixels(view):
            return sum(view.field(x, y) == (255, 128, 0) for x in range(50, 90) for y in range(50, 62))

        wait_view(self.program, lambda v: text_pixels(v) > 40 and v.field(-180, -100) == (255, 128, 0),
                  "the stamped text beside the trail piece")


class Turtles(FieldTest):
    def test_team_colour_at_the_turtle_centre(self):
        client = self.pen_client(0, 0)
        view = wait_view(self.program, lambda v: v.field(0, 0)[1] > 150, "a green turtle")
        r, g, b = view.field(0, 0)
        self.assertGreater(g, 2 * max(r, b), "no team: green")
        # Beyond its shell the floor shows.
        self.assertEqual(view.field(0, 30), BLACK)
        client.command("I 3")
        view = wait_view(self.program, lambda v: v.field(0, 0)[2] > 150, "a blue turtle")
        r, g, b = view.field(0, 0)
        self.assertGreater(b, 3 * max(r, g), "team 3: blue")
        view.keep("team_3_turtle")

    def test_utf8_names_show_their_latin1_letters_and_question_marks(self):
        # Each pair draws alike: e and its dieresis are as wide, and the
        # window's fonts have no euro sign.
        places = {"Zoe": (-150, 100), "Zo\u00eb": (50, 100), "Zo?": (-150, -100), "Zo\u20ac": (50, -100)}
        for name, (x, y) in places.items():
            client = self.pen_client(x, y)
            client.command("T E")
            self.assertTrue(client.command("N " + hex_text(name)).ok)
        self.program.key("n")

        def label(view, name):
            """The lit pixels of the name below the turtle, relative to it."""
            x, y = places[name]
            return {(dx, dy) for dx in range(-14, 60) for dy in range(-26, -13)
                    if max(view.field(x + dx, y + dy)) > 60}

        view = wait_view(self.program, lambda v: len(label(v, "Zoe")) > 20, "the name labels")
        view.keep("utf8_labels")
        columns = lambda name: sorted({dx for dx, _ in label(view, name)})
        self.assertEqual(columns("Zo\u00eb"), columns("Zoe"))
        self.assertNotEqual(label(view, "Zo\u00eb"), label(view, "Zoe"))  # the dieresis
        self.assertEqual(label(view, "Zo\u20ac"), label(view, "Zo?"))

    def test_heading_north_puts_the_head_north(self):
        client = self.pen_client(0, 0)
        client.command("T N")
        view = wait_view(self.program, lambda v: v.field(0, 11)[1] > 100, "the head north")
        self.assertEqual(view.field(11, 0), BLACK)               # nothing east
        self.assertEqual(view.field(0, -16), BLACK)              # the tail is thin


class FloorThings(FieldTest):
    def test_cards_stack_in_the_order_they_were_laid(self):
        client = self.pen_client(-200, -200)
        centre = (37, 52)  # of a card laid at (0, 0): 75 by 104 units

        def pip(view):
            r, g, b = view.field(*centre)
            return "red" if r > 150 and g < 80 else "black" if max(r, g, b) < 80 else None

        client.command("Z 1 0 0")    # the ace of clubs
        wait_view(self.program, lambda v: pip(v) == "black", "the ace of clubs")
        client.command("Z 14 0 0")   # the ace of hearts on top of it
        view = wait_view(self.program, lambda v: pip(v) == "red", "the ace of hearts on top")
        self.assertGreater(min(view.field(3, 100)), 200, "the card's light face")
        self.assertEqual(view.field(-2, 52), BLACK, "the card starts at x 0")
        self.assertEqual(view.field(76, 52), BLACK, "and is 75 wide")
        view.keep("cards")
        client.command("Z 1 0 0")    # the clubs again: now highest
        wait_view(self.program, lambda v: pip(v) == "black", "the ace of clubs on top")

    def test_a_card_shows_its_face_where_laid_and_the_floor_once_taken_away(self):
        client = self.pen_client(-150, 30, color="0 1 0", width=5)
        for line in ("H 0.2 0.2 0.6", "P D", "J 150 30", "P U", "J -200 -200"):
            client.command(line)
        floor = wait_view(self.program, lambda v: v.field(0, 30) == (0, 255, 0), "a green line on the floor")
        around = [(x, y) for x in range(-25, 65) for y in range(-15, 100)]
        client.command("Z 40 -20 -10")   # the ace of diamonds, lower-left corner at (-20, -10)
        view = wait_view(self.program, lambda v: v.field(0, 30) != (0, 255, 0), "the card over the line")
        # Its face texel for texel where it is opaque, the picture of /card/40
        # (rows from the top).
        self.program.wait_for_port(web_client.WEB_PORT)
        face = web_client.Png(web_client.get("/card/40"))
        opaque = [(i, j) for i in range(75) for j in range(104) if face.pixel(i, 103 - j)[3] == 255]
        self.assertGreater(len(opaque), 7000)
        wrong = [(i, j) for i, j in opaque if view.field(-20 + i, -10 + j) != face.pixel(i, 103 - j)[:3]]
        self.assertEqual(wrong, [], "card units that do not show the face")
        self.assertEqual(view.field(-21, 30), (0, 255, 0), "the line beside the card")
        view.keep("card_laid")
        client.command("Z -40")
        after = wait_view(self.program, lambda v: v.field(0, 30) == (0, 255, 0), "the card taken away")
        self.assertEqual([p for p in around if after.field(*p) != floor.field(*p)], [],
                         "the floor under the card as it was")

    def test_what_lies_below_shows_through_the_clear_texels_of_coins_and_cards(self):
        client = self.pen_client(-200, -200)
        client.command("Z 1 0 0")
        wait_view(self.program, lambda v: v.field(40, 10) != BLACK, "the ace of clubs")
        self.assertTrue(client.command("O B").ok)
        self.assertTrue(client.command("J 30 60").ok)
        self.assertTrue(client.command("O S").ok)
        client.command("J -200 -200")
        self.program.wait_for_port(web_client.WEB_PORT)
        coin, = json.loads(web_client.get("/coin"))
        # Pixels whose centres lie in the coin sprite's clear corners.
        corners = [(coin["x"] + dx, coin["y"] + dy) for dx in (-9.5, 8.5) for dy in (-9.5, 8.5)]
        card_only = FieldView(self.program)
        # The ace of hearts over both, its clear lower-left corner on the ace of clubs.
        client.command("Z 14 10 10")
        view = wait_view(self.program, lambda v: v.field(47, 62) != card_only.field(47, 62),
                         "the ace of hearts")
        self.assertEqual(view.field(10, 10), card_only.field(10, 10), "the lower card at the corner")
        self.assertNotEqual(view.field(10, 10), BLACK)
        # Half clear, the rounded corner's grey rim blends over the lower card.
        self.assertGreater(view.field(11, 11)[0], 150, "a rim pixel over the lower card")
        for at in corners:
            self.assertNotEqual(view.field(*at), BLACK, f"the card under the coin's corner {at}")
        view.keep("coin_on_cards")

    def test_a_dropped_coin_lies_gold_on_the_floor_and_a_carrier_shows_one(self):
        client = self.pen_client(100, 100)

        def gold(pixel):
            r, g, b = pixel
            return r > 150 and 80 < g < 230 and b < 120 and r > b + 60

        def gold_near(view, x, y, reach):
            return sum(gold(view.field(x + dx, y + dy))
                       for dx in range(-reach, reach + 1) for dy in range(-reach, reach + 1))

        view = FieldView(self.program)
        self.assertEqual(gold_near(view, 100, 100, 12), 0, "no coin yet")
        self.assertTrue(client.command("O B").ok)
        # A carried coin shows under the shell, its rim around the turtle.
        view = wait_view(self.program, lambda v: gold_near(v, 100, 100, 12) > 10, "the carried coin")
        self.assertTrue(client.command("O S").ok)
        client.command("J -100 -100")
        view = wait_view(self.program, lambda v: gold_near(v, 100, 100, 5) > 40, "the coin on the floor")
        self.assertEqual(gold_near(view, 100, 100 + 15, 2), 0, "a coin 19 units across")
        view.keep("coin")


class Battle(FieldTest):
    def test_battle_floor_is_dark_red_stone_with_capped_stone_walls(self):
        client = self.pen_client(0, 0)
        client.command("!")
        self.program.wait_for_line("entering battle mode...")

        def battle_floor(view):
            samples = [view.field(x, y) for x in range(-200, 200, 37) for y in range(-200, 200, 41)
                       if abs(x) > 20 or abs(y) > 20]
            stone = all(on_battle_floor(p) for p in samples)
            # dark red, not the black floor before the repaint
            return samples if stone and sum(p[0] for p in samples) / len(samples) > 20 else None

        view = wait_view(self.program, battle_floor, "the battle floor")
        samples = battle_floor(view)
        self.assertGreater(len(set(samples)), 5, "mottled")
        view.keep("battle_floor")
        # The field edges stand as walls: their caps run along the window's edges.
        for x, y in ((0, 255), (0, -256), (-256, 0), (255, 0)):
            r, g, b = view.field(x, y)
            self.assertTrue(r > 60 and g > 60 and b < r, f"wall cap at {(x, y)}: {(r, g, b)}")
        # Labels are on in battle mode: the score (100) floats above the turtle.
        label = [view.field(x, y) for x in range(-12, 10) for y in range(10, 20)]
        self.assertTrue(any(p[0] > 100 and abs(p[0] - p[1]) < 80 for p in label), "the score label")


    def test_a_dying_drone_shows_through_its_translucent_explosion(self):
        # The drone's own sprite turns blending off; the explosion over it must
        # still let the floor show through. With only a zombie and the drone
        # left, the frames come ten a second and the explosion lasts 1.5 s.
        shooter = self.client()
        self.assertTrue(shooter.command("D").ok)
        drone, = self.turtles_seen(1)
        x, y = round(drone["x"]), round(drone["y"])
        side = -1 if x > 0 else 1
        self.assertTrue(shooter.command(f"J {x + 40 * side} {y}").ok)
        shooter.command("T W" if side > 0 else "T E")
        self.assertTrue(shooter.command("X").ok)
        shooter.close()

        def exploding(view):
            r, g, b = view.field(x, y)
            return r > 150 and g < 120 and b < 60

        view = wait_view(self.program, exploding, "the explosion over the drone")
        view.keep("drone_explosion")
        # Opaque, the lit explosion is full red (255, 61, 0); at alpha 0.8 over
        # the black floor in the doughnut's hole it is about 204 red.
        r, g, b = view.field(x, y)
        self.assertLess(r, 235, f"translucent: {(r, g, b)}")


    def test_an_obstacle_is_a_19_unit_stone_square_without_labels(self):
        client = self.pen_client(-240, -240)
        client.command("!")
        self.program.key("o")
        harness.wait_until(lambda: client.command("Q R").ok, what="the obstacle")
        obstacle, = self.turtles_seen(1)
        x, y = obstacle["x"], obstacle["y"]

        def stone(pixel):
            return max(pixel) - min(pixel) < 12 and max(pixel) > 15 and pixel[0] < 150

        # The square runs from 10 below to 9 above the obstacle's point, on
        # both axes: a pixel whose centre lies half a unit inside shows stone,
        # one whose centre lies half a unit outside the battle floor.
        inside = [(x + dx, y + dy) for dx in (-9.5, 0, 8.5) for dy in (-9.5, 0, 8.5)]
        outside = [(x - 10.6, y), (x + 9.6, y), (x, y - 10.6), (x, y + 9.6)]
        view = wait_view(self.program, lambda v: all(stone(v.field(*at)) for at in inside),
                         "the stone square")
        for at in outside:
            self.assertTrue(on_battle_floor(view.field(*at)), f"floor at {at}: {view.field(*at)}")
        # No body, no score above it although labels are on in battle mode.
        label = [view.field(x + dx, y + dy) for dx in range(-12, 10) for dy in range(10, 24)]
        self.assertFalse([p for p in label if not on_battle_floor(p)], "no label")
        view.keep("obstacle")

    def test_sight_lines_show_the_sensor_hits_in_battle_mode_only(self):
        # The asker looks east along its range at the far turtle; the radar's
        # nearest turtle stands north. Queried without pause, each frame has a
        # fresh hit to show.
        asker = self.pen_client(0.5, 0.5)
        self.pen_client(100.5, 0.5)  # seen by the range sensor
        self.pen_client(0.5, 60.5)   # the radar's nearest
        for line in ("T E", "E 200"):
            asker.command(line)
        self.assertEqual(asker.command("Q F").text, "1 0", "the range sensor sees the far turtle")
        querying = threading.Event()
        querying.set()

        def query():
            while querying.is_set():
                asker.command("Q F")
                asker.command("Q R")

        thread = threading.Thread(target=query, daemon=True)
        thread.start()
        self.addCleanup(thread.join, harness.WAIT)
        self.addCleanup(querying.clear)

        def eye_line(pixel):   # light red
            return pixel[0] > 200 and pixel[0] > pixel[2] + 60

        def radar_line(pixel):  # light blue
            return pixel[2] > 200 and pixel[2] > pixel[0] + 60

        # Turtle graphics mode: the hits wait, nothing is drawn.
        time.sleep(0.3)
        view = FieldView(self.program)
        self.assertEqual((view.field(50, 0), view.field(0, 30)), (BLACK, BLACK))
        self.program.key("exclam")
        view = wait_view(self.program, lambda v: eye_line(v.field(50, 0)) and radar_line(v.field(0, 30)),
                         "both sight lines")
        for x in (25, 50, 75):
            self.assertTrue(eye_line(view.field(x, 0)), f"eye line at x {x}")
        for y in (25, 35, 45):
            self.assertTrue(radar_line(view.field(0, y)), f"radar line at y {y}")
        self.assertTrue(on_battle_floor(view.field(50, 2)) and on_battle_floor(view.field(2, 30)), "one pixel wide")
        view.keep("sight_lines")


class HelpScreen(FieldTest):
    def setUp(self):
        super().setUp()
        self.program.window()

    def help_view(self, shown):
        def check(view):
            centre = view.field(-60, -20)
            return (centre != BLACK) == shown
        return wait_view(self.program, check, f"help {'shown' if shown else 'hidden'}")

    def test_h_shows_the_help_screen_and_escape_hides_it(self):
        self.pen_client(230, -230)
        self.program.key("h")
        view = self.help_view(True)
        panel = [view.field(x, y) for x in range(-200, 200, 23) for y in range(-200, 200, 29)]
        grey = [p for p in panel if max(p) - min(p) < 30 and max(p) > 40]
        self.assertGreater(len(grey), len(panel) // 2, "a grey stone panel")
        self.assertEqual(view.field(-230, 0), BLACK, "the panel ends at -204.8")
        # The title in red, starting at window pixel (87, 419.84) from the lower left.
        title = [view.window(x, 511 - y) for x in range(87, 170) for y in range(418, 434)]
        self.assertTrue(any(p[0] > 150 and p[1] < 120 and p[2] < 100 for p in title), "the title")
        # The key list's first line at (115.2, 358.4).
        keys = [view.window(x, 511 - y) for x in range(115, 250) for y in range(356, 370)]
        self.assertTrue(any(p[0] > 150 and p[1] < 120 for p in keys), "the first key line")
        view.keep("help_screen")

        self.program.key("Escape")
        self.help_view(False)
        self.program.key("Escape")  # hidden stays hidden
        time.sleep(0.3)
        self.assertEqual(FieldView(self.program).field(-60, -20), BLACK)
        self.program.key("h")
        self.help_view(True)
        self.program.key("h")
        self.help_view(False)

    def test_menu_about_shows_the_help_screen(self):
        self.program.choose_menu_entry(6, 9)
        self.help_view(True)

    def test_help_is_not_shown_at_start(self):
        time.sleep(0.3)
        self.assertEqual(FieldView(self.program).field(-60, -20), BLACK)
        self.program.key("h")
        self.help_view(True)


class CommunicationError(FieldTest):
    start_program_in_setup = False

    @unittest.skipIf(harness.HEADLESS, "without a window a taken port ends the program")
    def test_a_taken_port_shows_the_error_lines_over_the_floor(self):
        self.hold_port(harness.TURTLE_PORT)
        self.program = self.start_program(wait_port=False)
        self.program.wait_for_line("cannot bind to port 2222")

        def red_text(view, y):
            # A line starting at window pixel x 25.6 with its baseline at y from the lower left.
            return [view.window(x, 511 - row) for x in range(25, 300) for row in range(y, y + 12)
                    if view.window(x, 511 - row)[0] > 150]

        view = wait_view(self.program, lambda v: red_text(v, 384), "the error title")
        for y in (384, 358, 332, 307):
            pixels = red_text(view, y)
            self.assertTrue(pixels, f"an error line at {y}")
            self.assertTrue(all(g < 80 and b < 80 for _, g, b in pixels), f"red at {y}")
        self.assertEqual(red_text(view, 200), [])
        self.assertEqual(view.window(20, 511 - 390), BLACK, "the lines start at x 25.6")
        view.keep("communication_error")


class BirdsEye(FieldTest):
    def test_key_3_tilts_the_camera_and_plus_zooms_in(self):
        client = self.pen_client(-250, -250, color="1 0 0", style="S")
        client.command("P D")
        self.jumps(client, [(250, -250), (250, 250), (-250, 250)])
        client.command("P U")
        client.command("J 0 0")
        # Top view: the field fills the window; the polygon nearly all of it.
        view = wait_view(self.program, lambda v: v.window(20, 20) == RED, "the red field")
        self.assertEqual(view.window(2, 2), BLACK)
        # Birds-eye: the far corners of the field recede from the window's corners.
        self.program.key("3")
        view = wait_view(self.program, lambda v: v.window(20, 20) == BLACK, "the tilted view")
        self.assertEqual(view.window(256, 350), RED)
        view.keep("birds_eye")
        # Zoomed in to 15 degrees only the middle of the field shows (; is +).
        for key in ("plus", "semicolon") * 4:
            self.program.key(key)
        view = wait_view(self.program, lambda v: v.window(20, 20) == RED, "the zoomed view")
        self.assertEqual(view.window(490, 490), RED)
        # Zoomed out again (= is -), past 55 to the widest view, 60 degrees.
        for key in ("minus", "equal") * 5:
            self.program.key(key)
        view = wait_view(self.program, lambda v: v.window(20, 20) == BLACK, "the zoomed-out view")
        self.assertEqual(view.window(256, 350), RED)
        # Back to the top view.
        self.program.key("3")
        wait_view(self.program, lambda v: v.window(2, 2) == BLACK and v.window(20, 20) == RED, "the top view")

    def test_rotating_by_90_degrees_brings_the_west_edge_nearest(self):
        client = self.pen_client(-250, -250, color="1 0 0", style="S")
        client.command("P D")
        self.jumps(client, [(0, -250), (0, 250), (-250, 250)])  # the west half
        client.command("P U")
        client.command("J 200 0")
        self.program.key("3")
        view = wait_view(self.program, lambda v: v.window(100, 400) == RED, "the tilted view")
        self.assertEqual(view.window(400, 400), BLACK, "the east half on the right")
        for key in ("greater", "period") * 18:  # . is >
            self.program.key(key)
        view = wait_view(self.program, lambda v: v.window(400, 380) == RED, "the turned view")
        self.assertEqual(view.window(100, 380), RED, "the west half along the near side")
        self.assertEqual(view.window(256, 200), BLACK, "the east half far away")
        view.keep("birds_eye_turned")
        for key in ("less", "comma") * 18:      # , is <
            self.program.key(key)
        view = wait_view(self.program, lambda v: v.window(400, 400) == BLACK, "the view turned back")
        self.assertEqual(view.window(100, 400), RED)


if __name__ == "__main__":
    unittest.main(verbosity=2)
