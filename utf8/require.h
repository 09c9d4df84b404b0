// Programming-error checks of the text layer and the dialog toolkit: a broken
// precondition (a null argument the function cannot work with, a size below
// its minimum) stops the program with the condition's text. Always on.
#pragma once

#include <cstdio>
#include <cstdlib>

#define QVGUI_REQUIRE(condition, text)                                                       \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            std::fprintf(stderr, "%s:%d: assertion failed: %s\n", __FILE__, __LINE__, text); \
            std::abort();                                                                    \
        }                                                                                    \
    } while (0)
