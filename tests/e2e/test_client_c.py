"""The C client header against the real program: a program built with it
draws, sees a refusal with its contact event, and notices its end."""

import shutil
import subprocess
import unittest

import harness
from client_programs import compile_c
from field_view import wait_view

GREEN = (0, 255, 0)


class CClient(harness.QuorvaneTest):
    def test_a_square_a_refused_move_and_the_end_of_the_connection(self):
        program = compile_c(harness.REPO / "tests" / "e2e" / "c_programs" / "square_and_block.c")
        self.addCleanup(shutil.rmtree, program.parent, True)
        run = subprocess.Popen([str(program)], stdout=subprocess.PIPE, text=True)
        self.addCleanup(harness.stop_process, run)
        self.assertEqual(run.stdout.readline().split(), ["refused", "1", "2"])  # QV_REFUSED, turtle
        self.assertEqual(run.stdout.readline().strip(), "drawn")
        sides = [(50, 0), (100, 50), (50, 100), (0, 50)]
        view = wait_view(self.program, lambda v: all(v.field(x - 0.5, y - 0.5) == GREEN
                                                     for x, y in sides), "the green square")
        self.assertEqual(view.field(50, 50), (0, 0, 0))
        self.program.key("K")
        self.assertEqual(run.stdout.readline().strip(), "closed")
        self.assertEqual(run.wait(harness.WAIT), 0)


if __name__ == "__main__":
    unittest.main()
