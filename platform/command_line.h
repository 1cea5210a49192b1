// Splitting a Windows command line into words, by the run-time library's rules: white space
// separates, double quotes group, backslashes escape only quotes.
#pragma once

#include <string>
#include <vector>

namespace plat {

std::vector<std::string> SplitCommandLine(const char* commandLine);

}  // namespace plat
