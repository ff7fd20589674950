"""The program and its files put in place somewhere other than the build, as
a user gets them: a test class whose tests share one such tree, made once
into a scratch folder by the class's make_tree, and start the program from
there without a window."""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import harness
from field_view import wait_view

BUILD = Path(harness.QUORVANE_BIN).parent
GOLD = (255, 215, 0)


class InstalledTreeTest(harness.QuorvaneTest):
    headless = True
    start_program_in_setup = False

    @classmethod
    def make_tree(cls, folder):
        """Puts the files in place under folder; the prefix they are under."""
        raise NotImplementedError

    @classmethod
    def setUpClass(cls):
        cls.folder = Path(tempfile.mkdtemp(prefix="quorvane-tree-"))
        cls.prefix = cls.make_tree(cls.folder)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, True)

    def start_installed_program(self):
        self.program = self.start_program(binary=str(self.prefix / "bin" / "quorvane"))

    def assert_installed_star_example_draws(self):
        """The installed star example, run from elsewhere with the installed
        Python client on PYTHONPATH, draws its gold sides."""
        env = dict(os.environ, PYTHONPATH=str(self.prefix / "lib" / "python3" / "dist-packages"),
                   PYTHONDONTWRITEBYTECODE="1")
        example = self.prefix / "share" / "doc" / "quorvane" / "examples" / "star.py"
        result = subprocess.run([sys.executable, str(example)], cwd=self.home, env=env,
                                capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        first_side_middle = (0, 30)   # from (-100, 30) east to (100, 30)
        wait_view(self.program, lambda v: v.field(*first_side_middle) == GOLD, "the star's first side")
