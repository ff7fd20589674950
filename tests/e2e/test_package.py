"""The Debian package, made from the build as a packager makes it (cpack's
DEB generator): its name, the dependencies the packaging tools computed,
lintian without errors, and the package at work once unpacked with
dpkg-deb -x into a scratch folder: the program runs from there without a
window, and the Python example draws with the packaged client."""

import os
import subprocess
import unittest

from installed_tree import BUILD, InstalledTreeTest


def project_version():
    for line in (BUILD / "CMakeCache.txt").read_text().splitlines():
        if line.startswith("CMAKE_PROJECT_VERSION:"):
            return line.split("=", 1)[1]
    raise AssertionError("no CMAKE_PROJECT_VERSION in the build's cache")


def make_package(folder):
    """Makes the package into folder; its path."""
    subprocess.run(["cpack", "-G", "DEB", "-B", str(folder)], cwd=BUILD, check=True,
                   stdout=subprocess.DEVNULL, timeout=300)
    return folder / f"quorvane_{project_version()}_amd64.deb"


class DebianPackage(InstalledTreeTest):
    @classmethod
    def make_tree(cls, folder):
        cls.package = make_package(folder)
        subprocess.run(["dpkg-deb", "-x", str(cls.package), str(folder / "root")], check=True, timeout=60)
        return folder / "root" / "usr"

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", str(self.package), name], capture_output=True,
                              text=True, check=True).stdout.strip()

    def test_its_dependencies_are_computed_from_the_program(self):
        self.assertTrue(self.package.is_file(), sorted(os.listdir(self.folder)))
        depends = [d.split()[0] for d in self.field("Depends").split(", ")]
        # Named by hand only what no binary tells; the libraries come from the binary.
        for library in ("python3", "libc6", "libglut3.12", "libegl1", "libpng16-16", "zlib1g"):
            self.assertIn(library, depends)
        self.assertEqual(self.field("Version"), project_version())

    def test_lintian_finds_no_error(self):
        result = subprocess.run(["lintian", "--fail-on", "error", str(self.package)],
                                capture_output=True, text=True, timeout=240)
        errors = [line for line in result.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual((result.returncode, errors), (0, []), result.stdout + result.stderr)

    def test_the_unpacked_program_serves_the_unpacked_python_example(self):
        self.start_installed_program()
        self.assert_installed_star_example_draws()


if __name__ == "__main__":
    unittest.main()
