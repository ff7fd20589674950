# What `cmake --install build` puts in place: everything a user of the program
# needs. The program, its man page and desktop entry; the Python client where
# the system's Python finds it; the JS module; the C header with its
# pkg-config file; examples and docs under share/doc/quorvane; the nginx
# configurations and the service units under share/quorvane.
#
# A few files name the prefix the install goes to (the units' ExecStart, the
# pkg-config file, the installed JS example's import) and the Python client's
# folder depends on it; `cmake --install --prefix DIR` and the Debian package
# (prefix /usr) choose it only when they install, so those are placed then, by
# cmake/install_at_prefix.cmake.
include(GNUInstallDirs)

install(TARGETS quorvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES deploy/desktop/quorvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/quorvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES clients/c/quorvane_client.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
file(GLOB JS_CLIENT_MODULES CONFIGURE_DEPENDS clients/js/*.mjs)
install(FILES clients/js/package.json ${JS_CLIENT_MODULES} clients/colors.json
        DESTINATION ${CMAKE_INSTALL_DATADIR}/nodejs/quorvane)

set(QUORVANE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quorvane)
install(FILES README.md docs/protocol.md docs/clients.md deploy/debian/copyright
        ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${QUORVANE_DOC_DIR})
install(DIRECTORY examples/ DESTINATION ${QUORVANE_DOC_DIR}/examples
        PATTERN "*.mjs" EXCLUDE PATTERN "*.qvr" EXCLUDE PATTERN "results.json" EXCLUDE)

install(DIRECTORY deploy/nginx/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvane/nginx
        USE_SOURCE_PERMISSIONS)
install(FILES deploy/systemd/field.conf DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvane/systemd)

# The man page and the Debian changelog, compressed as Debian's tools do (the
# most, without a time stamp, so that the same tree gives the same package).
configure_file(deploy/debian/changelog.in ${CMAKE_BINARY_DIR}/changelog @ONLY)
foreach(page ${CMAKE_SOURCE_DIR}/docs/quorvane.1 ${CMAKE_BINARY_DIR}/changelog)
    get_filename_component(name ${page} NAME)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}.gz
        COMMAND gzip -9nc ${page} > ${CMAKE_BINARY_DIR}/${name}.gz
        DEPENDS ${page} VERBATIM)
    list(APPEND compressed_docs ${CMAKE_BINARY_DIR}/${name}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed_docs})

# The Debian system Python (not a Python of the user's own) decides where
# /usr/local's modules go: /usr/local/lib/python3.N/dist-packages.
execute_process(COMMAND /usr/bin/python3 -c "import sys; print(sys.version_info[1])"
    OUTPUT_VARIABLE QUORVANE_SYSTEM_PYTHON_MINOR OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
install(CODE "
    set(QUORVANE_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")
    set(QUORVANE_BINARY_DIR \"${CMAKE_BINARY_DIR}\")
    set(QUORVANE_SYSTEM_PYTHON_MINOR \"${QUORVANE_SYSTEM_PYTHON_MINOR}\")
    set(QUORVANE_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
    set(QUORVANE_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
    set(QUORVANE_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
    set(QUORVANE_VERSION \"${PROJECT_VERSION}\")
    include(\"${CMAKE_SOURCE_DIR}/cmake/install_at_prefix.cmake\")")

# The program carries three.js (served to the browsers): its license with it.
install(FILES ${VIEWER_NPM}/node_modules/three/LICENSE DESTINATION ${QUORVANE_DOC_DIR}
        RENAME three.js-LICENSE)
