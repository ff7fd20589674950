// The program's one entry into the web viewer: starts the threads that serve
// browsers, then the viewer's HTTP listener and the script server's, each a
// thread of its own.
#pragma once

constexpr int MAX_BROWSERS = 512; // open connections of both ports together, by default

// The most browser connections open at once; past it a new one gets 503.
// Set before start_web_servers.
extern int max_browsers;

// Reads `script_base_url` from the environment, then starts the workers and
// both listeners (on the ports of the settings). A port that cannot be opened
// is reported by its listener; a failed script port leaves everything else
// working.
void start_web_servers();
