# The Debian package: `cpack -G DEB` in the build folder (or `cmake --build
# build --target package`) makes quorvane_VERSION_amd64.deb of what
# `cmake --install` puts in place, under /usr. dpkg-shlibdeps computes the
# program's library dependencies from the binary; named here is only what no
# binary can tell: the Python client needs python3, and a machine without a
# GPU driver draws with Mesa's software renderer.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Quorvane maintainers <quorvane@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shared playing field of turtles driven over TCP")
set(CPACK_PACKAGE_DESCRIPTION "\
Quorvane is a server for a shared field of turtles: client programs
connect over TCP and steer one turtle each with one-letter commands, and
the field is shown in a window, headless for browsers, or both. It has
turtle graphics and a battle mode with coins, cards, mazes, robots and
team boards, recordings and replays, and matches between bots.
This package holds the program, its clients for Python, Node.js and C,
examples, documentation, systemd units and nginx configurations.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3")
# Debian names a Node.js module node-NAME.
set(CPACK_DEBIAN_PACKAGE_PROVIDES "node-quorvane")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "nginx-light, nodejs")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
