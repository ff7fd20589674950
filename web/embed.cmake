# Files the program carries inside itself for the web viewer, made at build
# time and turned into C++ sources of the world library:
# - the eight PNG images, drawn by assets/draw_web_images.py;
# - the viewer script viewer/quorvane.js as it is, and three.min.js, the npm
#   package three (pinned in viewer/package-lock.json) bundled by esbuild
#   into one script that defines the global THREE;
# - the teacher page viewer/teach.html as it is;
# - the viewer that needs no server: viewer/index.html as it is, and
#   recording.min.js, viewer/recording.js with the npm package pako bundled
#   by esbuild (the global QuorvaneRecording), for --write-viewer.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(NPM npm REQUIRED)

set(WEB_GEN ${CMAKE_BINARY_DIR}/web_generated)
set(EMBED_FILES ${CMAKE_SOURCE_DIR}/web/embed_files.py)

set(WEB_IMAGES)
foreach(k RANGE 7)
    list(APPEND WEB_IMAGES ${WEB_GEN}/img${k}.png)
endforeach()
add_custom_command(OUTPUT ${WEB_IMAGES}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/assets/draw_web_images.py ${WEB_GEN}
    DEPENDS ${CMAKE_SOURCE_DIR}/assets/draw_web_images.py ${CMAKE_SOURCE_DIR}/assets/picture_io.py
            ${CMAKE_SOURCE_DIR}/assets/data/stone.rgba
    COMMENT "Drawing the web viewer's images")
add_custom_command(OUTPUT ${WEB_GEN}/web_images.cpp
    COMMAND ${Python3_EXECUTABLE} ${EMBED_FILES} ${WEB_GEN}/web_images.cpp web_image_file ${WEB_IMAGES}
    DEPENDS ${EMBED_FILES} ${WEB_IMAGES})

# npm works in the build tree, so the source tree gets no node_modules.
set(VIEWER_NPM ${WEB_GEN}/viewer)
configure_file(${CMAKE_SOURCE_DIR}/viewer/package.json ${VIEWER_NPM}/package.json COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/viewer/package-lock.json ${VIEWER_NPM}/package-lock.json COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/viewer/three_global.js ${VIEWER_NPM}/three_global.js COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/viewer/recording.js ${VIEWER_NPM}/recording.js COPYONLY)
add_custom_command(OUTPUT ${VIEWER_NPM}/node_modules/.package-lock.json
    COMMAND ${NPM} ci --no-audit --no-fund --loglevel=error
    WORKING_DIRECTORY ${VIEWER_NPM}
    DEPENDS ${VIEWER_NPM}/package.json ${VIEWER_NPM}/package-lock.json
    COMMENT "Installing the pinned npm packages of the viewer")
# One script of the pinned packages: ENTRY bundled by esbuild into OUTPUT,
# which defines the global GLOBAL.
function(viewer_bundle ENTRY OUTPUT GLOBAL WHAT)
    add_custom_command(OUTPUT ${VIEWER_NPM}/${OUTPUT}
        COMMAND ${VIEWER_NPM}/node_modules/.bin/esbuild ${ENTRY} --bundle --minify
                --format=iife --global-name=${GLOBAL} --log-level=warning --outfile=${OUTPUT}
        WORKING_DIRECTORY ${VIEWER_NPM}
        DEPENDS ${VIEWER_NPM}/node_modules/.package-lock.json ${VIEWER_NPM}/${ENTRY}
        COMMENT "Bundling ${WHAT}")
endfunction()
viewer_bundle(three_global.js three.min.js THREE "three.js")
viewer_bundle(recording.js recording.min.js QuorvaneRecording "the recordings' reader")
add_custom_command(OUTPUT ${WEB_GEN}/standalone_viewer.cpp
    COMMAND ${Python3_EXECUTABLE} ${EMBED_FILES} ${WEB_GEN}/standalone_viewer.cpp standalone_viewer_file
            ${CMAKE_SOURCE_DIR}/viewer/index.html ${VIEWER_NPM}/recording.min.js
    DEPENDS ${EMBED_FILES} ${CMAKE_SOURCE_DIR}/viewer/index.html ${VIEWER_NPM}/recording.min.js)
add_custom_command(OUTPUT ${WEB_GEN}/viewer_scripts.cpp
    COMMAND ${Python3_EXECUTABLE} ${EMBED_FILES} ${WEB_GEN}/viewer_scripts.cpp viewer_script_file
            ${CMAKE_SOURCE_DIR}/viewer/quorvane.js ${VIEWER_NPM}/three.min.js
    DEPENDS ${EMBED_FILES} ${CMAKE_SOURCE_DIR}/viewer/quorvane.js ${VIEWER_NPM}/three.min.js)

add_custom_command(OUTPUT ${WEB_GEN}/teach_pages.cpp
    COMMAND ${Python3_EXECUTABLE} ${EMBED_FILES} ${WEB_GEN}/teach_pages.cpp teach_page_file
            ${CMAKE_SOURCE_DIR}/viewer/teach.html
    DEPENDS ${EMBED_FILES} ${CMAKE_SOURCE_DIR}/viewer/teach.html)

target_sources(quorvane_world PRIVATE ${WEB_GEN}/web_images.cpp ${WEB_GEN}/viewer_scripts.cpp
    ${WEB_GEN}/teach_pages.cpp ${WEB_GEN}/standalone_viewer.cpp)
