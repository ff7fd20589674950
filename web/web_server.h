// The program's one entry into the web viewer: starts the viewer's HTTP
// server and the script server, each as a listener thread of its own.
#pragma once

// Reads `script_base_url` from the environment, then starts both listeners.
// A port that cannot be opened is reported by its listener; a failed script
// port leaves everything else working.
void start_web_servers();
