"""deploy/nginx/quorvane-fields.conf as shipped, with Debian's nginx, in front
of two fields that deploy/nginx/quorvane-add-field added: each field runs
with the options the script wrote for it, and Chromium shows each field's
viewer through nginx at /field/NAME/, its own turtles and trails and not the
other's; the documents are cached per field, and a name no field has is 404.

As in test_web_nginx.py, nginx runs in a mount namespace of its own, with
empty folders over /var/lib/nginx (its cache) and /etc/nginx (where the
script writes the fields' files and the shipped file reads them), so the
test writes nothing into this computer's nginx folders."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import harness
from nginx_main import write_nginx_main
import test_web_browser as browser
from test_web_nginx import NGINX_PORT, check_tools
from web_client import HttpConnection, Png

DEPLOY = harness.REPO / "deploy" / "nginx"
SHIPPED = DEPLOY / "quorvane-fields.conf"
ADD_FIELD = DEPLOY / "quorvane-add-field"
# name: (turtle port, web port, script port, its turtle's name, its line's colour)
FIELDS = {"class1": (2300, 2380, 2381, "ann", (1, 0, 0)),
          "class2": (2400, 2480, 2481, "bob", (0, 0, 1))}


def hex_text(text):
    return text.encode().hex()


class Fields(harness.QuorvaneTest):
    headless = True
    start_program_in_setup = False
    open_viewer = browser.Browser.open_viewer

    def setUp(self):
        check_tools()
        super().setUp()
        self.script = browser.browser_tools()
        browser.ARTIFACTS.mkdir(parents=True, exist_ok=True)
        root = tempfile.mkdtemp(prefix="quorvane-nginx-")
        self.addCleanup(shutil.rmtree, root, True)
        conf_dir = Path(root, "quorvane")
        main = write_nginx_main(root, f"    access_log {root}/access.log;\n    include {SHIPPED};", workers=1)
        adds = " && ".join(f'"{ADD_FIELD}" {name} {port} {web} {scripts} 127.0.0.1'
                           for name, (port, web, scripts, _, _) in FIELDS.items())
        said = Path(root, "stderr")
        with said.open("w") as stderr:
            nginx = subprocess.Popen(
                ["unshare", "-m", "sh", "-c", "mount -t tmpfs tmpfs /var/lib/nginx && mount -t tmpfs tmpfs "
                 f'/etc/nginx && {adds} && exec nginx -c "{main}" -p "{root}"'],
                env=dict(os.environ, QUORVANE_CONF_DIR=str(conf_dir)), stdout=subprocess.DEVNULL, stderr=stderr)
        self.addCleanup(harness.stop_process, nginx)
        harness.wait_until(lambda: harness.listening(NGINX_PORT) or nginx.poll() is not None, what="nginx")
        self.assertIsNone(nginx.poll(), said.read_text())
        for name in FIELDS:
            self.start_field(conf_dir / f"{name}.conf")

    def start_field(self, conf):
        """The field as quorvane@NAME.service runs it, with the conf's options
        (the conf sets no other variable)."""
        settings = dict(line.split("=", 1) for line in conf.read_text().splitlines()
                        if line and not line.startswith("#"))
        self.assertEqual(list(settings), ["QUORVANE_OPTIONS"])
        program = self.start_program(wait_port=False, args=settings["QUORVANE_OPTIONS"].split())
        for option in ("--port", "--web-port", "--script-port"):
            words = settings["QUORVANE_OPTIONS"].split()
            program.wait_for_port(int(words[words.index(option) + 1]))

    def draw(self, port, name, colour):
        """A turtle named name draws a line of its colour across the middle."""
        client = harness.TurtleClient(port=port)
        self.addCleanup(client.close)
        client.command(f"N {hex_text(name)}")
        for line in ("P U", "J -100 0", "K {} {} {}".format(*colour), "W 5", "P D", "J 100 0", "P U", "J 200 200"):
            self.assertTrue(client.command(line).ok, line)

    def get(self, path):
        http = HttpConnection(NGINX_PORT)
        try:
            return http.request(f"GET {path} HTTP/1.1", ["Host: 127.0.0.1"])
        finally:
            http.close()

    def test_chromium_shows_each_field_through_nginx(self):
        for name, (port, _, _, turtle, colour) in FIELDS.items():
            self.draw(port, turtle, colour)
        cx, cy = browser.on_screen(0, 0)
        for name, (_, _, _, turtle, colour) in FIELDS.items():
            with self.subTest(name):
                shot = browser.ARTIFACTS / f"web_viewer_field_{name}.png"
                seen, png = self.open_viewer(f"/field/{name}/", shot, 1, port=NGINX_PORT)
                self.assertEqual(seen["boxes"][0], f"{turtle}: 100")
                self.assertEqual(seen["boxes"][1], "")
                self.assertEqual(seen["icons"][0], True)   # the turtle picture, through nginx too
                ours = tuple(255 * c for c in colour)
                near = lambda want: browser.count_near(png, cx, cy, 6, lambda *rgb: all(abs(a - b) < 60
                                                                              for a, b in zip(rgb, want)))
                self.assertGreater(near(ours), 0, f"no line of {ours} in the middle")
                for other, (_, _, _, _, their) in FIELDS.items():
                    if other != name:
                        self.assertEqual(near(tuple(255 * c for c in their)), 0, f"{other}'s line shows")

    def test_documents_are_each_fields_own_and_unknown_names_are_404(self):
        for name, (port, _, _, turtle, colour) in FIELDS.items():
            self.draw(port, turtle, colour)
        for name, (_, _, _, turtle, _) in FIELDS.items():
            head, body = self.get(f"/field/{name}/turtle")
            self.assertTrue(head.startswith(b"HTTP/1.1 200 OK\r\n"), head)
            self.assertEqual([t["name"] for t in json.loads(body)], [turtle])
        # The fine floor that the viewer asks for when its eye comes close:
        # the field's floor stands in until it is drawn, four times as wide.
        for name in FIELDS:
            harness.wait_until(lambda: Png(self.get(f"/field/{name}/floor?scale=4")[1]).width == 2048,
                               what=f"{name}'s fine floor through nginx")
            self.assertEqual(Png(self.get(f"/field/{name}/floor?x=1")[1]).width, 512)
        head, _ = self.get("/field/class3/turtle")
        self.assertTrue(head.startswith(b"HTTP/1.1 404"), head)
        head, _ = self.get("/field/class1")
        self.assertTrue(head.startswith(b"HTTP/1.1 301"), head)

    def test_no_host_a_browser_names_reaches_what_the_cache_keeps(self):
        # As through the single field's configuration: an attacker asks first,
        # for paths that nginx reads one way and a field might read another.
        name = next(iter(FIELDS))
        for path in ("/", "/c%61rd/1", "/%69mg/2", "/tur%74le", "/x/c%61mera", "/nobody/"):
            for host in ("evil.example", "127.0.0.1"):
                http = HttpConnection(NGINX_PORT)
                try:
                    head, body = http.request(f"GET /field/{name}{path} HTTP/1.1", [f"Host: {host}"])
                finally:
                    http.close()
                self.assertRegex(head, rb"^HTTP/1.1 (200|404) ", (path, host, head))
                self.assertNotIn(b"evil.example", head + body, (path, host))


if __name__ == "__main__":
    unittest.main()
