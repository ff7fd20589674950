"""Screen capture: key p and the menu's "Capture Screen" write the window as a
24-bit BMP file on the desktop, upright, in its colours, overlays included."""

import ctypes
import glob
import os
import subprocess
import struct
import time
import unittest

import harness
from field_view import FieldView, wait_view

RED = (255, 0, 0)
FILE_SIZE = 786486


class Bmp:
    """A capture file: its header fields and its pixels (bottom row first, BGR)."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()

    def header(self):
        return struct.unpack("<2sIHHIIiiHHIIiiII", self.data[:54])

    def pixel(self, x, y):
        """(r, g, b) of window pixel x, y from the top left."""
        at = 54 + (511 - y) * 1536 + x * 3
        b, g, r = self.data[at:at + 3]
        return (r, g, b)


class Capture(harness.QuorvaneTest):
    def setUp(self):
        super().setUp()
        self.desktop = os.path.join(self.home, "Desktop")
        os.mkdir(self.desktop)
        self.program.window()

    def captures(self, folder=None):
        return sorted(glob.glob(os.path.join(folder or self.desktop, "quorvane-capture-*.bmp")))

    def wait_capture(self, folder=None):
        paths = harness.wait_until(
            lambda: [p for p in self.captures(folder) if os.path.getsize(p) == FILE_SIZE],
            what="a capture file")
        return paths[0]

    def red_line_scene(self):
        """A red line from field (-200, -230) to (200, -230), below the help panel,
        and the turtle out of the way."""
        client = self.client()
        for line in ("J -200 -230", "K 1 0 0", "W 3", "P D", "J 200 -230", "P U", "J 230 230"):
            client.command(line)
        wait_view(self.program, lambda v: v.field(0, -230) == RED, "the red line")
        return client

    def test_key_p_writes_what_the_window_shows_help_screen_included(self):
        client = self.red_line_scene()
        self.program.key("h")
        view = wait_view(self.program, lambda v: v.field(-60, -20) != (0, 0, 0), "the help screen")
        before = client.command(".").tick
        self.program.key("p")
        path = self.wait_capture()
        after = client.command(".").tick
        tick = int(os.path.basename(path)[len("quorvane-capture-"):-len(".bmp")])
        self.assertTrue(before <= tick <= after, (before, tick, after))

        bmp = Bmp(path)
        self.assertEqual(len(bmp.data), FILE_SIZE)
        self.assertEqual(bmp.header(),
                         (b"BM", FILE_SIZE, 0, 0, 54, 40, 512, 512, 1, 24, 0, 0, 0, 0, 0, 0))
        # Upright and red: the line at field y -230 is window row 485 from the top.
        for x in (-180, 0, 180):
            self.assertEqual(bmp.pixel(x + 256, 485), RED, f"the line at x {x}")
            self.assertNotEqual(bmp.pixel(x + 256, 511 - 485), RED)
        self.assertEqual(bmp.pixel(256, 300), view.window(256, 300))
        # Everywhere away from the walking turtle, the file holds the window's pixels.
        view = FieldView(self.program)
        differing = [(x, y) for x in range(0, 512, 7) for y in range(0, 512, 7)
                     if not (x > 440 and y < 60) and bmp.pixel(x, y) != view.window(x, y)]
        self.assertEqual(differing, [])
        title = [bmp.pixel(x, 511 - y) for x in range(87, 170) for y in range(418, 434)]
        self.assertTrue(any(p[0] > 150 and p[1] < 120 for p in title), "the help title")

    def test_menu_capture_screen_writes_a_file(self):
        self.red_line_scene()
        self.program.choose_menu_entry(4, 9)
        bmp = Bmp(self.wait_capture())
        self.assertEqual(bmp.pixel(256, 485), RED)

    def test_desktop_named_in_user_dirs_and_no_file_without_a_folder(self):
        # No folder of that name: nothing is written, and the program goes on.
        os.makedirs(os.path.join(self.home, ".config"))
        with open(os.path.join(self.home, ".config", "user-dirs.dirs"), "w") as f:
            f.write('XDG_DESKTOP_DIR="$HOME/Schreibtisch"\n')
        client = self.client()
        self.program.key("p")
        time.sleep(0.5)
        self.assertTrue(client.command(".").ok)
        self.assertEqual(self.captures(), [])
        desk = os.path.join(self.home, "Schreibtisch")
        os.mkdir(desk)
        self.program.key("p")
        self.wait_capture(desk)


CLONE_NEWNS = 0x00020000


class FullDisk(harness.QuorvaneTest):
    start_program_in_setup = False

    def test_a_capture_on_a_full_filesystem_leaves_no_file(self):
        desktop = os.path.join(self.home, "Desktop")
        os.mkdir(desktop)
        # A desktop too small for one capture, seen only by this process and the
        # program it starts: a mount namespace of its own in the test's user namespace.
        if ctypes.CDLL(None, use_errno=True).unshare(CLONE_NEWNS) != 0:
            self.skipTest(f"no mount namespace here: {os.strerror(ctypes.get_errno())}")
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", desktop], check=True)
        self.addCleanup(subprocess.run, ["umount", desktop])
        self.program = self.start_program()
        client = self.client()
        self.program.window()
        self.program.key("p")
        self.program.wait_for_line(f"screen_capture(): cannot write {desktop}/quorvane-capture-")
        self.assertEqual(os.listdir(desktop), [])
        self.assertTrue(client.command(".").ok)


if __name__ == "__main__":
    unittest.main(verbosity=2)
