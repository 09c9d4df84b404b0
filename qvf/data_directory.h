// Where the run-time data folder "data/" is looked for.
#pragma once

#include <string>
#include <vector>

// The directories that may hold "data/", in the order they are tried, each
// empty (the working directory) or ending in '/': the working directory, the
// executable's directory, the installation's data directory next to the
// executable's ("<prefix>/bin/" gives "<prefix>/share/<package>/", so an
// installation under any prefix finds its data), and
// "/usr/share/<package>/". The last two need the package name.
std::vector<std::string> qvf_data_directory_candidates(void);
