#pragma once
// The files a user names for the program to read (the settings, the pad mappings, the table):
// only a regular file (or a link to one) is read, without ever waiting on a pipe or a device,
// and a name that leads to something else is told for what it is. And the full path by which
// messages name a file.
#include <cstddef>
#include <string>

namespace zm {

// What the name leads to (through links) when that is there but no regular file, as a message
// says it: "it is a directory, not a file". Empty for a regular file and for nothing there.
std::string notAFile(const std::string& path);

// Reads the regular file the name leads to, at most `limit` bytes of it (a caller that must
// know whether there is more asks for one byte more than it takes). Returns "" with the bytes,
// or why it cannot: the system's reason, or what the name leads to instead of a file.
std::string readPlainFile(const std::string& path, std::string& bytes, size_t limit);

// The name as a full, normalised path, for messages: a relative name is taken from the current
// folder, also when that folder has been deleted (the path then says so). The name itself when
// no path can be found for it.
std::string fullPath(const std::string& name);

}  // namespace zm
