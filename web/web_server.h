// The program's one entry into the web viewer: starts the threads that serve
// browsers, then the viewer's HTTP listener and the script server's, each a
// thread of its own.
#pragma once

// Reads the script server's setting (load_script_base_url), then starts the
// workers and both listeners (on the ports of the settings, with at most
// `settings.max_browsers` connections open on the two together). A port that
// cannot be opened is reported by its listener; a failed script port leaves
// everything else working.
void start_web_servers();
