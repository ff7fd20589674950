"""What the window shows and how fast the timer runs it."""

import os
import subprocess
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
    """The toolkit stops calling for frames while nothing of the window shows;
    the field goes on meanwhile, and what was drawn is there when it shows."""

    def draws_while_hidden(self, hide, show, y):
        program = self.program
        drawer = self.client()
        for line in (f"J -100 {y}", "T E", "W 3", "K 1 1 0", "P D"):
            self.assertTrue(drawer.command(line).ok)
        hide()
        first = drawer.command(".").tick
        # Each move waits for a frame before the next is read.
        for _ in range(40):
            self.assertTrue(drawer.command("F 5").ok)
        self.assertGreaterEqual(drawer.command(".").tick - first, 40)
        show()
        for x in (-95, -50, 0, 50):   # the turtle stands at (100, y)
            harness.wait_until(lambda: program.field_pixel(x, y) == (255, 255, 0),
                               what=f"the yellow line at ({x}, {y})")

    def test_minimised(self):
        window = self.program.window()   # skips the headless run: it has no window
        self.draws_while_hidden(lambda: self.program._xdotool("windowunmap", "--sync", window),
                                lambda: self.program._xdotool("windowmap", "--sync", window), -50)

    def test_covered_by_another_window(self):
        self.program.window()
        cover = None

        def hide():
            nonlocal cover
            cover = subprocess.Popen(["xlogo", "-geometry", "1000x1000+0+0"],
                                     env=dict(os.environ, DISPLAY=self.program.display))
            self.addCleanup(harness.stop_process, cover)
            self.program._xdotool("search", "--sync", "--onlyvisible", "--class", "xlogo")

        def show():
            harness.stop_process(cover)
            harness.wait_until(lambda: self.program._xdotool(
                "search", "--onlyvisible", "--class", "xlogo", check=False) is None,
                what="the covering window gone")
        self.draws_while_hidden(hide, show, 60)


if __name__ == "__main__":
    unittest.main(verbosity=2)
