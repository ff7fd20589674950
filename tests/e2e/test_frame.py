"""What the window shows and how fast the timer runs it."""

import time
import unittest

import harness

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


def tick_rate(client, seconds):
    """Ticks per second seen by a client over the given time."""
    first = client.command(".")
    started = time.monotonic()
    time.sleep(seconds)
    last = client.command(".")
    return (last.tick - first.tick) / (time.monotonic() - started)


class Floor(harness.QuorvaneTest):
    def test_floor_turns_white_after_H_and_stays_white(self):
        program = self.program
        harness.wait_until(lambda: program.field_pixel(0, 0) == BLACK, what="a black floor")
        self.client().command("H 1 1 1")
        # the whole field, from the south-west corner to the north-east one
        for point in ((0, 0), (-256, -256), (255, 255)):
            harness.wait_until(lambda: program.field_pixel(*point) == WHITE,
                               what=f"white at {point}")
        # Later frames restore the floor from its texture: still white.
        time.sleep(0.5)
        self.assertEqual(program.field_pixel(0, 0), WHITE)
        if not harness.HEADLESS:
            # Outside the window the screen stays black.
            self.assertEqual(program.screenshot().pixel(700, 300), BLACK)


class TickRate(harness.QuorvaneTest):
    def test_ten_per_second_idle_and_faster_with_a_turtle(self):
        leaver = self.client()
        before = leaver.command(".")
        started = time.monotonic()
        leaver.close()  # only a zombie is left: the timer slows down
        time.sleep(2.0)
        active = self.client()
        after = active.command(".")
        idle_rate = (after.tick - before.tick) / (time.monotonic() - started)
        active_rate = tick_rate(active, 2.0)
        self.assertGreater(idle_rate, 2, "the tick stands still")
        self.assertLess(idle_rate, 30)
        self.assertGreater(active_rate, 30)
        self.assertGreater(active_rate, 2 * idle_rate)


class HiddenWindow(harness.QuorvaneTest):
    def test_the_field_goes_on_while_the_window_is_minimised(self):
        program = self.program
        drawer = self.client()
        window = program.window()   # skips the headless run: it has no window
        for line in ("J -100 -50", "T E", "W 3", "K 1 1 0", "P D"):
            self.assertTrue(drawer.command(line).ok)
        # As minimising does: the toolkit then stops calling for frames.
        program._xdotool("windowunmap", "--sync", window)
        first = drawer.command(".").tick
        # Each move waits for a frame before the next is read.
        for _ in range(40):
            self.assertTrue(drawer.command("F 5").ok)
        self.assertGreaterEqual(drawer.command(".").tick - first, 40)
        program._xdotool("windowmap", "--sync", window)
        # What was drawn meanwhile is on the floor.
        for x in (-95, -50, 0, 50):   # the turtle stands at (100, -50)
            harness.wait_until(lambda: program.field_pixel(x, -50) == (255, 255, 0),
                               what=f"the yellow line at ({x}, -50)")


if __name__ == "__main__":
    unittest.main(verbosity=2)
