# Run by `cmake --install` (see cmake/install.cmake) once the prefix is known:
# the Python client into the folder the system's Python reads for that
# prefix, and the files that name the prefix, configured for it. The
# variables QUORVANE_* come from the build's configuration.
set(prefix "${CMAKE_INSTALL_PREFIX}")

# Debian's Python reads /usr/lib/python3/dist-packages (packaged modules, any
# Python 3) and /usr/local/lib/python3.N/dist-packages. Any other prefix gets
# lib/python3/dist-packages, for PYTHONPATH (README, "Installing").
if(prefix STREQUAL "/usr/local" AND QUORVANE_SYSTEM_PYTHON_MINOR)
    set(python_dir "lib/python3.${QUORVANE_SYSTEM_PYTHON_MINOR}/dist-packages")
else()
    set(python_dir "lib/python3/dist-packages")
endif()
set(source "${QUORVANE_SOURCE_DIR}")
file(INSTALL "${source}/clients/python/quorvane" DESTINATION "${prefix}/${python_dir}"
     PATTERN "__pycache__" EXCLUDE PATTERN "colors.json" EXCLUDE)
file(INSTALL "${source}/clients/colors.json" DESTINATION "${prefix}/${python_dir}/quorvane")

# The configured copies are made beside the build, one folder for each place
# installed to, so that installs running at once do not share a file.
string(MD5 place "$ENV{DESTDIR}${prefix}")
set(staging "${QUORVANE_BINARY_DIR}/install-staging/${place}")

set(QUORVANE_PROGRAM "${prefix}/${QUORVANE_BINDIR}/quorvane")
set(QUORVANE_FULL_INCLUDEDIR "${prefix}/${QUORVANE_INCLUDEDIR}")
set(QUORVANE_JS_MODULE "${prefix}/${QUORVANE_DATADIR}/nodejs/quorvane/quorvane.mjs")
foreach(unit quorvane.service quorvane@.service)
    configure_file("${source}/deploy/systemd/${unit}.in" "${staging}/${unit}" @ONLY)
    file(INSTALL "${staging}/${unit}" DESTINATION "${prefix}/${QUORVANE_DATADIR}/quorvane/systemd")
endforeach()
configure_file("${source}/clients/c/quorvane.pc.in" "${staging}/quorvane.pc" @ONLY)
file(INSTALL "${staging}/quorvane.pc" DESTINATION "${prefix}/${QUORVANE_DATADIR}/pkgconfig")

# The JS examples import the client from the source tree; installed, from the
# installed module.
file(GLOB js_examples "${source}/examples/*.mjs")
foreach(example ${js_examples})
    get_filename_component(name "${example}" NAME)
    file(READ "${example}" text)
    string(REPLACE "\"../clients/js/quorvane.mjs\"" "\"${QUORVANE_JS_MODULE}\"" text "${text}")
    file(WRITE "${staging}/${name}" "${text}")
    file(INSTALL "${staging}/${name}" DESTINATION "${prefix}/${QUORVANE_DATADIR}/doc/quorvane/examples")
endforeach()
