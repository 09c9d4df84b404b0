// The palette image loaders as resource types, so bitmaps made from PCX and
// raw palette images are tracked by the resource manager and loaded again
// when the display's textures are lost.
#pragma once

#include <allegro5/allegro.h>

#define PELLO_RESOURCE_TYPE_PCX 8
#define PELLO_RESOURCE_TYPE_RAW 10

// Resource load procedures. With `file` the image is read from it at its
// current position; otherwise from `filename`, which for a non-zero `offset`
// is a packed file holding the image at that offset. The PCX procedure
// ignores `option` and `flags`; the raw one passes `option` on (index 0
// transparent when above 0).
void *pello_pcx_resource_handler_proc(ALLEGRO_FILE *file, const char *filename, int option,
                                      int flags, unsigned long offset);
void *pello_raw_resource_handler_proc(ALLEGRO_FILE *file, const char *filename, int option,
                                      int flags, unsigned long offset);
void pello_pcx_resource_handler_destroy_proc(void *bitmap);
void pello_raw_resource_handler_destroy_proc(void *bitmap);

// Registers the PCX loader as type 8 and the raw loader as type 10.
void pello_register_resource_loaders(void);
