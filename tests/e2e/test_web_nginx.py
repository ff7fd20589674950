"""deploy/nginx/quorvane.conf as shipped, with Debian's nginx: `nginx -t`
accepts it as the README installs it, and nginx started with it in front of
the real program serves the viewer's documents, revalidates them and keys
its cache on what it asks the program for.

The shipped file goes unchanged into the http block of a main configuration
(tests/e2e/nginx_main.py: the pid file, the logs and the temporary files in
the test's own folder). It keeps its cache in /var/lib/nginx,
which Debian's nginx package makes; nginx runs in a mount namespace of its
own with an empty tmpfs over that folder, so the test writes nothing into
this computer's nginx folders. nginx listens on port 80 of the test's
private network namespace, as the file says."""

import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import harness
from nginx_main import write_nginx_main
from web_client import WEB_PORT, HttpConnection, Png, get, strict_json

SHIPPED = Path(__file__).resolve().parents[2] / "deploy" / "nginx" / "quorvane.conf"
NGINX_STATE = "/var/lib/nginx"  # Debian's, where the shipped cache lives
NGINX_PORT = 80


def main_configuration(root):
    """The main file that holds the shipped one."""
    return write_nginx_main(root, f"    access_log {root}/access.log;\n    include {SHIPPED};", workers=1)


def in_own_mounts(*command):
    """`command` with an empty tmpfs over NGINX_STATE, seen by it alone."""
    return ["unshare", "-m", "sh", "-c", f'mount -t tmpfs tmpfs {NGINX_STATE} && exec "$@"', "sh", *command]


def check_tools():
    if shutil.which("nginx") is None:
        raise AssertionError("no nginx on PATH: scripts/install-deps.sh installs nginx-light")
    if not os.path.isdir(NGINX_STATE):
        raise AssertionError(f"{NGINX_STATE} is missing: is Debian's nginx-common installed?")
    if subprocess.run(in_own_mounts("true"), capture_output=True).returncode != 0:
        raise unittest.SkipTest("no private mount namespace here (unshare -m failed)")


def header(head, name):
    match = re.search(rb"\r\n" + name.encode() + rb": ([^\r]*)\r\n", head, re.I)
    return match.group(1).decode() if match else None


class ShippedConfiguration(unittest.TestCase):
    def test_nginx_accepts_the_file_as_shipped(self):
        check_tools()
        root = tempfile.mkdtemp(prefix="quorvane-nginx-")
        self.addCleanup(shutil.rmtree, root, True)
        checked = subprocess.run(in_own_mounts("nginx", "-t", "-c", str(main_configuration(root)), "-p", root),
                                 capture_output=True, text=True, timeout=harness.WAIT)
        self.assertEqual(checked.returncode, 0, checked.stderr)
        self.assertIn("test is successful", checked.stderr)


TEACHER_TOKEN = "nginx-test-token-4q7z"


class ThroughNginx(harness.QuorvaneTest):
    @classmethod
    def setUpClass(cls):
        cls.token_folder = tempfile.mkdtemp(prefix="quorvane-token-")
        token_file = Path(cls.token_folder, "token")
        token_file.write_text(TEACHER_TOKEN + "\n")
        cls.program_args = ["--teacher-token-file", str(token_file)]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.token_folder, True)

    def setUp(self):
        check_tools()
        super().setUp()
        self.program.wait_for_port(WEB_PORT)
        root = tempfile.mkdtemp(prefix="quorvane-nginx-")
        self.addCleanup(shutil.rmtree, root, True)
        said = Path(root, "stderr")
        with said.open("w") as stderr:
            nginx = subprocess.Popen(in_own_mounts("nginx", "-c", str(main_configuration(root)), "-p", root),
                                     stdout=subprocess.DEVNULL, stderr=stderr)
        self.addCleanup(harness.stop_process, nginx)
        harness.wait_until(lambda: harness.listening(NGINX_PORT) or nginx.poll() is not None, what="nginx")
        self.assertIsNone(nginx.poll(), said.read_text())
        self.http = HttpConnection(NGINX_PORT)
        self.addCleanup(self.http.close)

    def test_documents_revalidate_and_a_query_changes_nothing(self):
        self.client().command("J 10 20")
        for path in ("/turtle", "/turtle?x=1", "/a/coin?_=17", "/camera?x"):
            head, body = self.http.request(f"GET {path} HTTP/1.1", ["Host: field"])
            self.assertTrue(head.startswith(b"HTTP/1.1 200 OK\r\n"), (path, head))
            self.assertEqual(header(head, "Content-Type"), "application/json", path)
            self.assertIsNotNone(strict_json(body), path)
        # Each document's tag, including the camera's, is revalidated by
        # nginx: a spectator holding the bytes hears 304 and nothing more.
        for path in ("/coin", "/camera", "/nobody/camera"):
            head, body = self.http.request(f"GET {path} HTTP/1.1", ["Host: field"])
            tag = header(head, "ETag")
            self.assertIsNotNone(tag, (path, head))
            self.assertEqual(body, get(path), path)
            head, _ = self.http.request(f"GET {path} HTTP/1.1", ["Host: field", "If-None-Match: " + tag],
                                        with_body=False)
            self.assertTrue(head.startswith(b"HTTP/1.1 304 Not Modified\r\n"), (path, head))

    def test_cache_is_keyed_on_the_path_the_program_is_asked_for(self):
        # nginx decodes the path to choose a location and keeps its copy under
        # the path it asks the program for; the program reads an escaped
        # letter or digit as that character too, so each path gets the picture
        # it names, under either spelling, and keeps getting it.
        bodies = {}
        for path in ("/img/%33", "/img/3", "/img/3?v=2", "/img/%33", "/c%61rd/1", "/card/1", "/%69mg/2"):
            head, body = self.http.request(f"GET {path} HTTP/1.1", ["Host: field"])
            self.assertTrue(head.startswith(b"HTTP/1.1 200 OK\r\n"), (path, head))
            bodies[path] = body
        self.assertEqual(bodies["/img/3"], get("/img/3"))
        self.assertEqual(bodies["/img/%33"], bodies["/img/3"])
        self.assertEqual(bodies["/img/3?v=2"], bodies["/img/3"])
        self.assertEqual(bodies["/c%61rd/1"], get("/card/1"))
        self.assertEqual(bodies["/card/1"], get("/card/1"))
        self.assertEqual(bodies["/%69mg/2"], get("/img/2"))
        self.assertNotEqual(Png(bodies["/img/3"]).rows, Png(get("/img/2")).rows)

    def test_no_host_a_browser_names_reaches_what_the_cache_keeps(self):
        # An attacker asks first, for paths that nginx reads one way and a
        # program might read another; every spectator after it gets what
        # nginx kept, which must never name the attacker's host.
        paths = ("/", "/c%61rd/1", "/%69mg/2", "/tur%74le", "/x/c%61mera", "/card%2F1", "/img%2f3",
                 "/x/%2e%2e/card/1", "/card/1/.", "/nobody/")
        for path in paths:
            attacker = HttpConnection(NGINX_PORT, source="127.0.0.2")
            self.addCleanup(attacker.close)
            for asker, host in ((attacker, "evil.example"), (self.http, "field")):
                head, body = asker.request(f"GET {path} HTTP/1.1", [f"Host: {host}"])
                self.assertRegex(head, rb"^HTTP/1.1 (200|304|404) ", (path, host, head))
                self.assertNotIn(b"evil.example", body, (path, host))
                self.assertNotIn(b"evil.example", head, (path, host))
        # The program itself, asked straight, names no such host either.
        direct = HttpConnection()
        self.addCleanup(direct.close)
        self.assertNotIn(b"evil.example", direct.request("GET / HTTP/1.1", ["Host: evil.example"])[1])

    def test_the_page_names_its_scripts_here_and_they_come_through(self):
        # No QUORVANE_SCRIPT_BASE_URL: the page knows nginx by the prefix it sends.
        head, page = self.http.request("GET / HTTP/1.1", ["Host: 192.0.2.10"])
        sources = re.findall(rb'src="([^"]*)"', page)
        self.assertEqual(sources, [b"/quorvane/script/quorvane.js", b"/quorvane/script/three.min.js"])
        for source in sources:
            head, body = self.http.request(f"GET {source.decode()} HTTP/1.1", ["Host: 192.0.2.10"])
            self.assertTrue(head.startswith(b"HTTP/1.1 200 OK\r\n"), (source, head))
            self.assertEqual(header(head, "Content-Type"), "text/javascript", source)
            self.assertGreater(len(body), 1000, source)
        # Straight to the program there is no proxy: the script server is named as before.
        self.assertIn(b'src="http://127.0.0.1:2281/quorvane/script/quorvane.js"', get("/"))

    def test_the_teacher_page_works_through_nginx(self):
        student = self.client()
        browser = HttpConnection(NGINX_PORT, source="127.0.0.2")
        self.addCleanup(browser.close)
        for token, status in (("wrong", 403), (TEACHER_TOKEN, 200)):
            browser.send("POST /teach HTTP/1.1\r\nHost: field\r\nContent-Type: text/plain\r\n"
                         f"Authorization: Bearer {token}\r\nContent-Length: 4\r\n\r\nlist")
            head, body = browser.response()
            self.assertTrue(head.startswith(f"HTTP/1.1 {status} ".encode()), head)
        self.assertEqual(len(json.loads(body)["clients"]), 1)
        # nginx said who the browser was: the wrong token counts against it, not against nginx.
        self.program.wait_for_line("teach: wrong teacher token from 127.0.0.2")
        self.assertEqual(student.command("Q A").text, "1")


if __name__ == "__main__":
    unittest.main()
