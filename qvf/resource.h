// The resource manager: bitmaps and fonts are loaded through handlers found by
// resource type, and every load is recorded (handler, file, position, options,
// file interface and the caller's variable) so that all resources can be
// destroyed and loaded again when the display's textures are lost, and so that
// a resource can be copied by loading it again.
#pragma once

#include <allegro5/allegro.h>

#define QVF_MAX_RESOURCE_HANDLERS 16
#define QVF_MAX_RESOURCES 1024
#define QVF_RESOURCE_FILENAME_SIZE 256

#define QVF_RESOURCE_TYPE_BITMAP 0
#define QVF_RESOURCE_TYPE_FONT 1
#define QVF_RESOURCE_TYPE_BITMAP_FONT 2
#define QVF_RESOURCE_TYPE_QVF_FONT_GEN 3
#define QVF_RESOURCE_TYPE_QVF_FONT_LOAD 4

// Loads a resource: from `file` (positioned at the resource) when it is not
// null, else from `filename` starting at byte `offset`.
typedef void *(*QVF_RESOURCE_HANDLER_PROC)(ALLEGRO_FILE *file, const char *filename, int option,
                                           int flags, unsigned long offset);
typedef void (*QVF_RESOURCE_HANDLER_DESTROY_PROC)(void *resource);

struct QVF_RESOURCE_HANDLER {
    QVF_RESOURCE_HANDLER_PROC proc;
    QVF_RESOURCE_HANDLER_DESTROY_PROC destroy_proc;
};

struct QVF_RESOURCE {
    int type;
    char filename[QVF_RESOURCE_FILENAME_SIZE];
    uint32_t offset;
    int option, flags;
    const ALLEGRO_FILE_INTERFACE *file_interface;
    void **target;
};

extern QVF_RESOURCE_HANDLER qvf_resource_handler[QVF_MAX_RESOURCE_HANDLERS];
extern QVF_RESOURCE *qvf_resource[QVF_MAX_RESOURCES];
extern int qvf_resources;

void qvf_register_resource_handler(int type, QVF_RESOURCE_HANDLER_PROC proc,
                                   QVF_RESOURCE_HANDLER_DESTROY_PROC destroy_proc);

void *qvf_load_resource(void **target, int type, const char *filename, int option, int flags,
                        unsigned long offset);
void *qvf_load_resource_f(void **target, int type, ALLEGRO_FILE *file, const char *filename,
                          int option, int flags);

// Records a loaded resource; false when the list is full, the file name does
// not fit the record (a reload could not find the file again) or memory runs
// out. The resource then stays loaded but untracked.
bool qvf_add_resource(void **target, int type, const char *filename, unsigned long offset,
                      int option, int flags, const ALLEGRO_FILE_INTERFACE *file_interface);

int qvf_unload_resource(void *resource);
bool qvf_destroy_resource(void *resource);
void qvf_remove_resource(int index);
void qvf_unload_resources(void);
void qvf_reload_resources(void);
void *qvf_clone_resource(void **target, const void *resource);
void qvf_show_resources(void);

// Index of the record whose variable holds `resource`, or -1.
int qvf_find_resource(const void *resource);

// Points every record that writes into `from` at `to` instead; for callers
// that move a registered handle to another variable.
void qvf_move_resource_target(void **from, void **to);

// The preset handlers (types 0 to 4).
void *qvf_bitmap_resource_handler_proc(ALLEGRO_FILE *file, const char *filename, int option,
                                       int flags, unsigned long offset);
void qvf_bitmap_resource_handler_destroy_proc(void *resource);
void *qvf_font_resource_handler_proc(ALLEGRO_FILE *file, const char *filename, int option,
                                     int flags, unsigned long offset);
void qvf_font_resource_handler_destroy_proc(void *resource);
void *qvf_bitmap_font_resource_handler_proc(ALLEGRO_FILE *file, const char *filename, int option,
                                            int flags, unsigned long offset);
void qvf_bitmap_font_resource_handler_destroy_proc(void *resource);
void *qvf_qvf_font_gen_resource_handler_proc(ALLEGRO_FILE *file, const char *filename, int option,
                                             int flags, unsigned long offset);
void qvf_qvf_font_gen_resource_handler_destroy_proc(void *resource);
void *qvf_qvf_font_load_resource_handler_proc(ALLEGRO_FILE *file, const char *filename,
                                              int option, int flags, unsigned long offset);
void qvf_qvf_font_load_resource_handler_destroy_proc(void *resource);
