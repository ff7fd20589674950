"""Every pen piece a client draws reaches the floor: a square in lines and a
circle with the brush, sent one command per reply in one run of the program
and all in one piece in another, leave the same floor, pixel for pixel."""

import time
import unittest

import harness
from field_view import FieldView

BLACK = (0, 0, 0)


def drawing():
    lines = ["J -150 -100", "T E", "W 3", "K 1 1 0", "P D"]
    lines += ["F 120", "T L 90"] * 4
    lines += ["P U", "J 60 -60", "L B", "W 5", "K 0 1 1", "P D"]
    lines += ["T L 10", "F 12"] * 36
    lines += ["P U", "L", "J 200 200"]
    return lines


class TrailPieces(harness.QuorvaneTest):
    start_program_in_setup = False

    def settled_floor(self, program):
        """The floor's pixels, away from the turtle that ends at (200, 200),
        once two looks a moment apart agree."""
        last = None
        for _ in range(50):
            view = FieldView(program)
            pixels = [view.field(x, y) for y in range(-256, 256) for x in range(-256, 256)
                      if max(abs(x - 200), abs(y - 200)) > 30]
            if pixels == last:
                return pixels
            last = pixels
            time.sleep(0.2)
        raise AssertionError("the window kept changing")

    def floor_after(self, send):
        program = self.start_program()
        client = harness.TurtleClient()
        try:
            client.command(".")
            send(client)
            client.command(".")   # after the last paced command: a frame has been drawn
            return self.settled_floor(program)
        finally:
            client.close()
            program.stop()

    def test_one_command_per_reply_and_all_in_one_piece_give_the_same_floor(self):
        def one_per_reply(client):
            for line in drawing():
                self.assertTrue(client.command(line).ok, line)

        def one_piece(client):
            client.send("".join(line + ";" for line in drawing()))
            replies = [client.reply() for _ in drawing()]
            self.assertTrue(all(reply.ok for reply in replies))

        apart = self.floor_after(one_per_reply)
        together = self.floor_after(one_piece)
        drawn = sum(pixel != BLACK for pixel in apart)
        self.assertGreater(drawn, 2000, "the drawing is on the floor")
        differing = sum(a != b for a, b in zip(apart, together))
        self.assertEqual(differing, 0, f"{differing} of {drawn} drawn pixels differ")


if __name__ == "__main__":
    unittest.main()
