// Size limits shared by the palette image decoders. Image headers come from
// outside; these bounds keep a forged header from asking for a giant bitmap.
#pragma once

// Largest width or height accepted, in pixels.
#define PELLO_IMAGE_MAX_SIDE 16384

// Largest pixel count accepted (64 MiB of RGBA pixels).
#define PELLO_IMAGE_MAX_PIXELS (16L * 1024L * 1024L)

// True when a width × height image is within the limits above.
inline bool pello_image_size_ok(long width, long height)
{
    return width > 0 && height > 0 && width <= PELLO_IMAGE_MAX_SIDE &&
           height <= PELLO_IMAGE_MAX_SIDE && width * height <= PELLO_IMAGE_MAX_PIXELS;
}
