// The null-terminated arrays of C strings execve and execv take, for
// starting programs from tests and benchmarks. Header-only, so benchmarks
// can use it without the test library.
#pragma once

#include <string>
#include <vector>

// Pointers to each string's characters, then a null. The strings must
// outlive the pointers (they are prepared before fork: the child may only
// make async-signal-safe calls).
inline std::vector<char *> test_c_strings(std::vector<std::string> &strings)
{
    std::vector<char *> pointers;
    for (std::string &s : strings)
        pointers.push_back(&s[0]);
    pointers.push_back(nullptr);
    return pointers;
}

// The program's path followed by its arguments, as an argv wants them.
inline std::vector<std::string> test_command_line(const std::string &exe, const std::vector<std::string> &args)
{
    std::vector<std::string> line{exe};
    line.insert(line.end(), args.begin(), args.end());
    return line;
}
