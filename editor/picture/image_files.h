// Images from outside the editor: how they are read (pixels exactly as
// stored, sizes checked before anything is decoded) and how the user is told
// why one was refused.
#pragma once

#include <allegro5/allegro.h>

#include <string>

// Makes Allegro's PNG reader give the pixels as stored: a gamma chunk in the
// file (or SCREEN_GAMMA in the environment) changes nothing. Pixel art is
// drawn in the colours its file holds, and Save writes them back. Call once
// the system is up, before any image is loaded.
void app_load_pixels_as_stored(void);

// Loads an image for Load Image, refusing before decoding what an avatar
// would be refused for (a size past the avatar limits, a damaged file). On
// failure null, with the reason for the user in `why` (may be null).
ALLEGRO_BITMAP *app_load_outside_image(const char *filename, std::string *why);

// Why the avatar `filename` did not load, in a sentence or two for the
// user; found by looking at the file again.
std::string app_avatar_load_problem(const char *filename);
