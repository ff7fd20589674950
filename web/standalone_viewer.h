// The viewer that needs no server, written out as a folder (quorvane
// --write-viewer DIR): its page index.html, the viewer script, three.js, the
// recordings' reader (recording.min.js, viewer/recording.js with pako), and
// the pictures the program serves (img/K.png, card/N.png), all from what the
// program carries. Put into any static web folder beside recordings, it
// plays them: index.html?replay=round-1.qvr, or a file dropped onto the page.
// Main thread, before anything else runs.
#pragma once

#include <string>
#include <string_view>

// Embedded file k of the viewer that needs no server: 0 its page, 1 the
// recordings' reader (generated at build time from viewer/).
std::string_view standalone_viewer_file(int k);

// Writes the folder `dir` (made if need be; files in it are replaced); false
// with the reason in `error`.
bool write_standalone_viewer(const std::string& dir, std::string& error);
