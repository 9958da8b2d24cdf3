#pragma once
// The one command line Windows hands a new process, made from its arguments so that the C run-time
// of the program started splits it into the same arguments again: spaces, tabs, quotes and the
// backslashes before quotes are escaped as that run-time reads them. Plain text, for any build.
#include <string>
#include <vector>

namespace zm {

std::string windowsCommandLine(const std::vector<std::string>& arguments);

}  // namespace zm
