/*
 * Defines app_main, which ignores its arguments and always returns 0.
 */
#include "editor/app.h"

int app_main(int, char **) { return 0; }
