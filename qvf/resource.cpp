/*
 * Keeps a table of resource handlers indexed by type and a list of load records, each remembering
 * how one resource was loaded and which caller variable holds it. qvf_load_resource and
 * qvf_load_resource_f call the handler, then append a record. Unload, reload and clone replay
 * those records later, calling the same handler with the saved filename, option, flags and offset
 * under the saved file interface. Records are found by comparing the value now in each record's
 * variable, so the caller's variable must still hold the handle. If the handle moves to another
 * variable, qvf_move_resource_target must be called.
 */
#include "qvf/resource.h"

#include "qvf/menu.h"

#include <cstring>

// Preset handlers fill slots 0 to 4, in the order of the QVF_RESOURCE_TYPE_ constants. The
// remaining slots start zeroed, so loads of those types do nothing until a handler is registered.
QVF_RESOURCE_HANDLER qvf_resource_handler[QVF_MAX_RESOURCE_HANDLERS] = {
    {qvf_bitmap_resource_handler_proc, qvf_bitmap_resource_handler_destroy_proc},
    {qvf_font_resource_handler_proc, qvf_font_resource_handler_destroy_proc},
    {qvf_bitmap_font_resource_handler_proc, qvf_bitmap_font_resource_handler_destroy_proc},
    {qvf_qvf_font_gen_resource_handler_proc, qvf_qvf_font_gen_resource_handler_destroy_proc},
    {qvf_qvf_font_load_resource_handler_proc, qvf_qvf_font_load_resource_handler_destroy_proc},
};
// Live records are packed at the front, in entries 0 to qvf_resources - 1; qvf_remove_resource
// shifts later ones down to keep them packed.
QVF_RESOURCE *qvf_resource[QVF_MAX_RESOURCES];
int qvf_resources = 0;

namespace {

// Returns null for a type outside the table, so each caller tests one pointer instead of the
// range.
const QVF_RESOURCE_HANDLER *handler_for(int type)
{
    if (type < 0 || type >= QVF_MAX_RESOURCE_HANDLERS)
        return nullptr;
    return &qvf_resource_handler[type];
}

// Loads the resource a record describes again, through the record's file
// interface.
void *load_record(const QVF_RESOURCE *r)
{
    const QVF_RESOURCE_HANDLER *h = handler_for(r->type);
    if (!h || !h->proc)
        return nullptr;
    // The file argument is null, so the handler reopens r->filename itself and seeks to r->offset.
    // Callers select the record's file interface before calling.
    return h->proc(nullptr, r->filename, r->option, r->flags, r->offset);
}

} // namespace

// Types outside the table are ignored silently. A null proc disables loading for the type, and
// reload then skips its records.
void qvf_register_resource_handler(int type, QVF_RESOURCE_HANDLER_PROC proc,
                                   QVF_RESOURCE_HANDLER_DESTROY_PROC destroy_proc)
{
    if (type < 0 || type >= QVF_MAX_RESOURCE_HANDLERS)
        return;
    qvf_resource_handler[type].proc = proc;
    qvf_resource_handler[type].destroy_proc = destroy_proc;
}

bool qvf_add_resource(void **target, int type, const char *filename, unsigned long offset,
                      int option, int flags, const ALLEGRO_FILE_INTERFACE *file_interface)
{
    if (!target || qvf_resources >= QVF_MAX_RESOURCES)
        return false;
    if (!filename)
        filename = "";
    // The record stores the offset in 32 bits, so a larger offset is refused rather than cut; a
    // cut offset would make a reload read elsewhere.
    if (strlen(filename) >= QVF_RESOURCE_FILENAME_SIZE || offset > UINT32_MAX)
        return false;
    QVF_RESOURCE *r = static_cast<QVF_RESOURCE *>(al_calloc(1, sizeof(QVF_RESOURCE)));
    if (!r)
        return false;
    r->type = type;
    // Fits, because the length was checked against the buffer size just above.
    strcpy(r->filename, filename);
    r->offset = static_cast<uint32_t>(offset);
    r->option = option;
    r->flags = flags;
    r->file_interface = file_interface;
    r->target = target;
    qvf_resource[qvf_resources++] = r;
    return true;
}

void *qvf_load_resource(void **target, int type, const char *filename, int option, int flags,
                        unsigned long offset)
{
    const QVF_RESOURCE_HANDLER *h = handler_for(type);
    if (!target)
        return nullptr;
    // Without a handler, the variable is left as it was and its current value is returned.
    if (!h || !h->proc)
        return *target;
    *target = h->proc(nullptr, filename, option, flags, offset);
    if (!*target)
        return nullptr;
    // The result is ignored: if recording fails, the resource is still returned, but the manager
    // will never unload or reload it.
    qvf_add_resource(target, type, filename, offset, option, flags, al_get_new_file_interface());
    return *target;
}

void *qvf_load_resource_f(void **target, int type, ALLEGRO_FILE *file, const char *filename,
                          int option, int flags)
{
    const QVF_RESOURCE_HANDLER *h = handler_for(type);
    if (!target)
        return nullptr;
    if (!h || !h->proc)
        return *target;
    // The offset recorded is the position before the handler reads. For example, al_ftell giving
    // -1 passes offset 0 and records nothing. The record's filename must name the same file,
    // because a reload reopens it by name.
    int64_t pos = file ? al_ftell(file) : 0;
    unsigned long offset = pos > 0 ? static_cast<unsigned long>(pos) : 0;
    *target = h->proc(file, filename, option, flags, offset);
    if (!*target)
        return nullptr;
    // A position that cannot be told cannot be found again on reload.
    if (pos >= 0)
        qvf_add_resource(target, type, filename, offset, option, flags,
                         al_get_new_file_interface());
    return *target;
}

int qvf_find_resource(const void *resource)
{
    if (!resource)
        return -1;
    for (int i = 0; i < qvf_resources; i++) {
        // Compares with what each variable holds now, so a variable the caller has overwritten no
        // longer matches. With duplicates, the earliest record wins.
        if (*qvf_resource[i]->target == resource)
            return i;
    }
    return -1;
}

// Destroys the resource and nulls the variable but keeps the record, so qvf_reload_resources loads
// it again. Returns the record index, or -1.
int qvf_unload_resource(void *resource)
{
    int index = qvf_find_resource(resource);
    if (index < 0)
        return -1;
    QVF_RESOURCE *r = qvf_resource[index];
    const QVF_RESOURCE_HANDLER *h = handler_for(r->type);
    if (h && h->destroy_proc) {
        h->destroy_proc(*r->target);
        *r->target = nullptr;
    }
    return index;
}

// Frees only the record, not the resource. Later records move down by one, so any index obtained
// earlier is stale after a removal.
void qvf_remove_resource(int index)
{
    if (index < 0 || index >= qvf_resources)
        return;
    al_free(qvf_resource[index]);
    for (int i = index; i < qvf_resources - 1; i++)
        qvf_resource[i] = qvf_resource[i + 1];
    qvf_resources--;
    qvf_resource[qvf_resources] = nullptr;
}

bool qvf_destroy_resource(void *resource)
{
    int index = qvf_unload_resource(resource);
    if (index < 0)
        return false;
    qvf_remove_resource(index);
    return true;
}

void qvf_unload_resources(void)
{
    for (int i = 0; i < qvf_resources; i++) {
        QVF_RESOURCE *r = qvf_resource[i];
        const QVF_RESOURCE_HANDLER *h = handler_for(r->type);
        // Skipping null variables means a second call destroys nothing twice. The records stay,
        // ready for qvf_reload_resources.
        if (*r->target && h && h->destroy_proc) {
            h->destroy_proc(*r->target);
            *r->target = nullptr;
        }
    }
}

// Each record is reloaded under the file interface current at its load, and the caller's interface
// is restored afterwards. The variable is overwritten without destroy_proc, so
// qvf_unload_resources must run first. A failed load leaves the variable null.
void qvf_reload_resources(void)
{
    const ALLEGRO_FILE_INTERFACE *old = al_get_new_file_interface();
    for (int i = 0; i < qvf_resources; i++) {
        QVF_RESOURCE *r = qvf_resource[i];
        const QVF_RESOURCE_HANDLER *h = handler_for(r->type);
        if (!h || !h->proc)
            continue;
        al_set_new_file_interface(r->file_interface);
        *r->target = load_record(r);
    }
    al_set_new_file_interface(old);
}

// Copies by loading the resource again from its record, then records the copy too. An untracked
// resource leaves *target unchanged.
void *qvf_clone_resource(void **target, const void *resource)
{
    if (!target)
        return nullptr;
    int index = qvf_find_resource(resource);
    if (index < 0)
        return *target;
    const QVF_RESOURCE *r = qvf_resource[index];
    const ALLEGRO_FILE_INTERFACE *old = al_get_new_file_interface();
    al_set_new_file_interface(r->file_interface);
    *target = load_record(r);
    if (*target)
        qvf_add_resource(target, r->type, r->filename, r->offset, r->option, r->flags,
                         r->file_interface);
    al_set_new_file_interface(old);
    return *target;
}

void qvf_move_resource_target(void **from, void **to)
{
    for (int i = 0; i < qvf_resources; i++) {
        if (qvf_resource[i]->target == from)
            qvf_resource[i]->target = to;
    }
}

void qvf_show_resources(void)
{
    // Lists each record by its filename, including records whose resource is currently unloaded.
    qvf_debug_message("Total resources: %d\n", qvf_resources);
    for (int i = 0; i < qvf_resources; i++)
        qvf_debug_message("Resource %d: %s\n", i, qvf_resource[i]->filename);
}
