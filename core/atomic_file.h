// Files that readers see whole or not at all: the new bytes go into a file of
// their own beside the target (named for this host and process, so that two
// writers, on two nodes of a cluster sharing the folder, never share one),
// are flushed to the disk, and then take the target's name in one rename.
// Any thread; no shared state.
#pragma once

#include <string>

// False, with the reason, when the file cannot be written; then nothing is
// left behind, and a file that had the name keeps it, unchanged.
bool write_file_atomically(const std::string& path, const std::string& bytes, std::string& error);

// What the part files of `path` begin with: a writer killed before its
// rename leaves one behind, which a later writer of the path may remove.
std::string atomic_part_prefix(const std::string& path);
