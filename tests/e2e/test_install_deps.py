"""scripts/install-deps.sh as a user without root runs it: with sudo it asks
sudo; on a Debian installed with a root password, where sudo is missing or
does not let the user in, it says to run it as root, and installs nothing."""

import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import harness

SCRIPT = harness.REPO / "scripts" / "install-deps.sh"
REFUSING_SUDO = "#!/bin/sh\necho 'nobody is not in the sudoers file.' >&2\nexit 1\n"
# Every package looks missing, so the script goes on to install.
MISSING = "#!/bin/sh\nexit 1\n"


class WithoutRoot(unittest.TestCase):
    def run_as_user(self, sudo):
        """install-deps.sh --test as an unprivileged user, on a PATH that has
        the tools it uses, `sudo` as given (None: no sudo) and an apt-get that
        records being run; (exit status, stderr, whether apt-get ran)."""
        tools = Path(tempfile.mkdtemp(prefix="quorvane-tools-"))
        self.addCleanup(shutil.rmtree, tools, True)
        os.chmod(tools, 0o755)
        for name in ("dirname", "id", "grep"):
            (tools / name).symlink_to(shutil.which(name))
        ran = tools / "apt-get-ran"
        scripts = {"dpkg-query": MISSING, "apt-get": f"#!/bin/sh\ntouch {ran}\n"}
        if sudo is not None:
            scripts["sudo"] = sudo
        for name, text in scripts.items():
            (tools / name).write_text(text)
            (tools / name).chmod(0o755)
        # A user namespace without a mapping makes the user nobody, not root.
        result = subprocess.run([shutil.which("unshare"), "--user", "/bin/sh", str(SCRIPT), "--test"],
                                env={"PATH": str(tools)}, capture_output=True, text=True, timeout=30)
        return result.returncode, result.stderr, ran.exists()

    def test_without_sudo_set_up_it_says_to_run_it_as_root(self):
        for case, sudo in (("no sudo", None), ("sudo refuses the user", REFUSING_SUDO)):
            with self.subTest(case):
                status, err, apt_ran = self.run_as_user(sudo)
                self.assertEqual(status, 1, err)
                self.assertIn("sudo is not set up for nobody", err)
                self.assertIn("run this as root, for example: su - -c 'cd ", err)
                self.assertIn("install-deps.sh --test'", err)
                self.assertFalse(apt_ran)


if __name__ == "__main__":
    unittest.main()
