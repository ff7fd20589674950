"""What `cmake --install` gives a user, tried as one would: the build is
installed into a scratch prefix, the program runs from there without a
window, and programs of the three clients draw on its field from the
installed files alone (Python through PYTHONPATH, Node.js through an npm
install of the installed module, C compiled with pkg-config); the installed
service units pass systemd-analyze verify."""

import json
import math
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import harness
import web_client
from field_view import wait_view
from installed_tree import BUILD, InstalledTreeTest

JS_PROGRAM = """\
import { Turtle } from "quorvane";
const t = await Turtle.connect();
await t.pensize(5);
await t.pencolor(0, 0, 1);
await t.penup();
await t.goto(-200, -150);
await t.pendown();
await t.goto(-100, -150);
t.close();
"""

C_PROGRAM = """\
#include <quorvane_client.h>

int main(void)
{
    qv_client *c = qv_connect(NULL, 0);
    if (c == NULL)
        return 1;
    int failed = qv_pen_width(c, 5) || qv_pen_color(c, 0, 1, 0) || qv_pen_up(c)
              || qv_goto(c, 100, -150) || qv_pen_down(c) || qv_goto(c, 200, -150);
    qv_close(c);
    return failed;
}
"""


def install(prefix):
    subprocess.run(["cmake", "--install", str(BUILD), "--prefix", str(prefix)], check=True,
                   stdout=subprocess.DEVNULL, timeout=120)


class InstalledClients(InstalledTreeTest):
    @classmethod
    def make_tree(cls, folder):
        install(folder)
        return folder

    def setUp(self):
        super().setUp()
        self.start_installed_program()
        self.work = Path(tempfile.mkdtemp(prefix="quorvane-user-"))
        self.addCleanup(shutil.rmtree, self.work, True)

    def run_in_work(self, *command, env=None):
        result = subprocess.run(list(command), cwd=self.work, capture_output=True, text=True,
                                env=env, timeout=120)
        self.assertEqual(result.returncode, 0, f"{command}: {result.stdout}{result.stderr}")
        return result

    def assert_line(self, colour, x0, x1, y):
        """Waits for the line's colour, away from the turtle left at its end."""
        wait_view(self.program, lambda v: all(v.field(x, y) == colour for x in (x0 + 25, x1 - 25)),
                  f"the line {colour} from ({x0}, {y}) to ({x1}, {y})")

    def test_the_installed_python_example_draws_its_star(self):
        self.assert_installed_star_example_draws()

    def test_a_node_program_imports_the_installed_module_by_its_name(self):
        module = self.prefix / "share" / "nodejs" / "quorvane"
        self.run_in_work("npm", "install", "--offline", "--no-audit", "--no-fund", "--loglevel=error",
                         str(module))
        (self.work / "draw.mjs").write_text(JS_PROGRAM)
        self.run_in_work("node", "draw.mjs")
        self.assert_line((0, 0, 255), -200, -100, -150)

    def test_the_installed_node_example_finds_the_installed_module(self):
        example = self.prefix / "share" / "doc" / "quorvane" / "examples" / "coin_collector.mjs"
        bot = subprocess.Popen(["node", str(example)], cwd=self.work, stderr=subprocess.PIPE,
                               env=dict(os.environ, QUORVANE_NAME="collector"))
        self.addCleanup(harness.stop_process, bot)
        self.program.wait_for_port(web_client.WEB_PORT)

        def collector_sweeping():
            return any(t["name"] == "collector" and math.hypot(t["x"], t["y"]) > 100
                       for t in json.loads(web_client.get("/turtle")))
        harness.wait_until(lambda: collector_sweeping() or bot.poll() is not None,
                           what="the coin collector's sweep")
        self.assertIsNone(bot.poll(), bot.stderr.read() if bot.poll() is not None else "")

    def test_a_c_program_builds_with_pkg_config(self):
        env = dict(os.environ, PKG_CONFIG_PATH=str(self.prefix / "share" / "pkgconfig"))
        cflags = self.run_in_work("pkg-config", "--cflags", "quorvane", env=env).stdout.split()
        (self.work / "draw.c").write_text(C_PROGRAM)
        self.run_in_work("cc", "-std=c99", "-Wall", "-Wextra", "-Werror", *cflags, "-o", "draw", "draw.c")
        self.run_in_work(str(self.work / "draw"))
        self.assert_line((0, 255, 0), 100, 200, -150)


class InstalledUnits(unittest.TestCase):
    def test_both_service_units_pass_systemd_analyze_verify(self):
        if not shutil.which("systemd-analyze"):
            self.skipTest("no systemd-analyze here")
        prefix = Path(tempfile.mkdtemp(prefix="quorvane-prefix-"))
        self.addCleanup(shutil.rmtree, prefix, True)
        install(prefix)
        units = prefix / "share" / "quorvane" / "systemd"
        # A template is verified as an instance of it.
        (units / "quorvane@class1.service").symlink_to("quorvane@.service")
        for unit in ("quorvane.service", "quorvane@class1.service"):
            # verify also looks up the Documentation= man page.
            result = subprocess.run(["systemd-analyze", "verify", str(units / unit)],
                                    capture_output=True, text=True, timeout=60,
                                    env=dict(os.environ, MANPATH=str(prefix / "share" / "man")))
            self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""), unit)
            self.assertIn(f"ExecStart={prefix}/bin/quorvane --headless", (units / unit).read_text())


if __name__ == "__main__":
    unittest.main()
