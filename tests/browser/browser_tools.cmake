# The browser test's tools, installed at build time (the tests themselves run
# without network): playwright-core, pinned in tests/browser/package-lock.json,
# in build/browser_test beside copies of the scripts that drive the browser
# (open_viewer.js, open_teach.js, click_page.js and their chromium.js;
# open_page.js), which find it there.
find_program(NPM npm REQUIRED)
set(BROWSER_TEST_DIR ${CMAKE_BINARY_DIR}/browser_test)
configure_file(${CMAKE_SOURCE_DIR}/tests/browser/package.json ${BROWSER_TEST_DIR}/package.json COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/tests/browser/package-lock.json ${BROWSER_TEST_DIR}/package-lock.json COPYONLY)
foreach(script chromium.js open_viewer.js open_teach.js open_page.js click_page.js)
    configure_file(${CMAKE_SOURCE_DIR}/tests/browser/${script} ${BROWSER_TEST_DIR}/${script} COPYONLY)
endforeach()
add_custom_command(OUTPUT ${BROWSER_TEST_DIR}/node_modules/.package-lock.json
    COMMAND ${NPM} ci --no-audit --no-fund --loglevel=error
    WORKING_DIRECTORY ${BROWSER_TEST_DIR}
    DEPENDS ${BROWSER_TEST_DIR}/package.json ${BROWSER_TEST_DIR}/package-lock.json
    COMMENT "Installing the pinned npm packages of the browser test")
add_custom_target(browser_test_tools ALL DEPENDS ${BROWSER_TEST_DIR}/node_modules/.package-lock.json)
