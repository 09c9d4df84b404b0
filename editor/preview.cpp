// Placeholder until the avatar files land: no avatar loads yet.
#include "editor/preview.h"

#include <stdio.h>

bool app_make_preview(const char *file)
{
    printf("Unable to load avatar %s\n", file);
    return false;
}
