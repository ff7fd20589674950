"""Every public name of the three client libraries (tests/docs/client_names.py,
read from their code) appears in docs/clients.md inside a code span, so a
name a library gains must be documented before the test passes again; and
the man page's SEE ALSO names the reference."""

import re
import sys
import unittest
from pathlib import Path

from client_names import REPO, all_names

DOC = REPO / "docs" / "clients.md"


def documented_words():
    """The identifiers inside the document's code spans and code blocks."""
    text = DOC.read_text()
    spans = re.findall(r"```.*?```|`[^`\n]+`", text, flags=re.S)
    return set(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", " ".join(spans)))


class ClientDocs(unittest.TestCase):
    def test_every_public_name_of_the_clients_is_documented(self):
        words = documented_words()
        for client, names in all_names().items():
            with self.subTest(client):
                self.assertEqual(sorted(names - words), [], f"names of the {client} client missing in {DOC.name}")

    def test_the_man_page_names_the_reference(self):
        page = (REPO / "docs" / "quorvane.1").read_text()
        see_also = page.split(".SH SEE ALSO", 1)
        self.assertEqual(len(see_also), 2, "the man page has no SEE ALSO")
        self.assertIn("clients.md", see_also[1])
        self.assertIn("protocol.md", see_also[1])


if __name__ == "__main__":
    sys.exit(unittest.main())
