// Shared GUI fonts and nine-patch bitmaps, with the table of slots that
// reference them.
#include "qvgui/gui_resource.h"

#include "qvf/image_size.h"
#include "qvf/record.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

QVGUI_RESOURCE *qvgui_resource[QVGUI_MAX_RESOURCES];
int qvgui_resources = 0;
ALLEGRO_FONT **qvgui_font[QVGUI_MAX_REFERENCES];
int qvgui_fonts = 0;
NINE_PATCH_BITMAP **qvgui_bitmap[QVGUI_MAX_REFERENCES];
int qvgui_bitmaps = 0;

namespace {

// The resource each registered slot was loaded with, kept beside the slot
// tables. Only a slot's latest entry owns it: reloading patches a slot through
// its owner, never by matching pointers, since a new object may well be
// allocated where another unloaded one used to be.
QVGUI_RESOURCE *font_owner[QVGUI_MAX_REFERENCES];
QVGUI_RESOURCE *bitmap_owner[QVGUI_MAX_REFERENCES];

bool is_font_type(int type) { return type == QVGUI_RESOURCE_FONT || type == QVGUI_RESOURCE_BUILTIN_FONT; }

void destroy_data(QVGUI_RESOURCE *r)
{
    if (!r->data || r->unloaded)
        return;
    if (r->type == QVGUI_RESOURCE_BITMAP)
        destroy_nine_patch_bitmap(static_cast<NINE_PATCH_BITMAP *>(r->data));
    else if (is_font_type(r->type))
        al_destroy_font(static_cast<ALLEGRO_FONT *>(r->data));
    r->unloaded = true;
}

// Releases a record taken with qvgui_get_resource whose load failed.
void release_uncounted(QVGUI_RESOURCE *r)
{
    if (qvgui_resources < QVGUI_MAX_RESOURCES && qvgui_resource[qvgui_resources] == r)
        qvgui_resource[qvgui_resources] = nullptr;
    std::free(r);
}

template <typename T>
void add_reference(T **table[], QVGUI_RESOURCE *owner[], int *count, T **slot, QVGUI_RESOURCE *r)
{
    for (int i = 0; i < *count; i++)
        if (table[i] == slot)
            owner[i] = nullptr;
    table[*count] = slot;
    owner[*count] = r;
    (*count)++;
}

template <typename T> void remove_reference(T **table[], QVGUI_RESOURCE *owner[], int *count, T **slot)
{
    // A slot loaded into more than once is registered more than once; all of
    // its entries go, so no entry outlives the slot.
    int kept = 0;
    for (int i = 0; i < *count; i++) {
        if (table[i] != slot) {
            owner[kept] = owner[i];
            table[kept++] = table[i];
        }
    }
    for (int i = kept; i < *count; i++) {
        table[i] = nullptr;
        owner[i] = nullptr;
    }
    *count = kept;
}

template <typename T>
void patch_references(T **table[], QVGUI_RESOURCE *owner[], int count, QVGUI_RESOURCE *r, void *old)
{
    for (int i = 0; i < count; i++)
        if (owner[i] == r && *table[i] == old)
            *table[i] = static_cast<T *>(r->data);
}

void forget_owner(QVGUI_RESOURCE *r)
{
    for (int i = 0; i < qvgui_fonts; i++)
        if (font_owner[i] == r)
            font_owner[i] = nullptr;
    for (int i = 0; i < qvgui_bitmaps; i++)
        if (bitmap_owner[i] == r)
            bitmap_owner[i] = nullptr;
}

QVGUI_RESOURCE *find_by_data(const void *data)
{
    for (int i = 0; i < qvgui_resources; i++)
        if (qvgui_resource[i]->data == data && !qvgui_resource[i]->unloaded)
            return qvgui_resource[i];
    return nullptr;
}

// Finds or loads a resource of the given kind and stores it in the slot.
template <typename T, typename Load>
bool load_into(T **slot, T **table[], QVGUI_RESOURCE *owner[], int *count, const char *name, int type,
               int size, Load load)
{
    if (*count >= QVGUI_MAX_REFERENCES)
        return false;
    const char *key = name ? name : "";
    if (std::strlen(key) >= QVGUI_RESOURCE_PATH_SIZE)
        return false;
    T *object = nullptr;
    QVGUI_RESOURCE *r = qvgui_find_resource(key, size);
    if (r) {
        if (r->unloaded || r->type != type)
            return false;
        object = static_cast<T *>(r->data);
    } else {
        r = qvgui_get_resource();
        if (!r)
            return false;
        object = load(name);
        if (!object) {
            release_uncounted(r);
            return false;
        }
        r->type = type;
        std::strcpy(r->path, key);
        r->data = object;
        r->size = size;
        r->display = al_get_current_display();
        r->unloaded = false;
        qvgui_resources++;
    }
    *slot = object;
    add_reference(table, owner, count, slot, r);
    return true;
}

void link_fallback(QVGUI_RESOURCE *r)
{
    QVGUI_RESOURCE *f = r->fallback;
    if (f && !r->unloaded && !f->unloaded && r->data && f->data)
        al_set_fallback_font(static_cast<ALLEGRO_FONT *>(r->data), static_cast<ALLEGRO_FONT *>(f->data));
}

// Restores the fallback links to and from a font made again.
void relink_fallbacks(QVGUI_RESOURCE *r)
{
    link_fallback(r);
    for (int i = 0; i < qvgui_resources; i++)
        if (qvgui_resource[i]->fallback == r)
            link_fallback(qvgui_resource[i]);
}

// True when Allegro would read the file as an image: its content says so, or
// its extension is an image format's (those are loaded as bitmap fonts).
bool is_image_file(const char *name)
{
    if (al_identify_bitmap(name))
        return true;
    const char *dot = std::strrchr(name, '.');
    if (!dot || std::strchr(dot, '/'))
        return false;
    std::string extension = dot;
    for (char &c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char *image : {".bmp", ".dds", ".jpg", ".jpeg", ".pcx", ".png", ".tga", ".webp"})
        if (extension == image)
            return true;
    return false;
}

// A font from a file. A bitmap font is decoded from a whole image, so the
// size the image states is checked before that.
ALLEGRO_FONT *load_font_file(const char *name, int size)
{
    if (is_image_file(name) &&
        !qvf_image_file_fits(name, QVF_RECORD_MAX_SIDE, QVF_RECORD_MAX_SIDE, QVF_RECORD_MAX_PIXELS))
        return nullptr;
    return al_load_font(name, size, 0);
}

void *make_resource_data(const QVGUI_RESOURCE *r)
{
    switch (r->type) {
    case QVGUI_RESOURCE_FONT:
        return load_font_file(r->path, r->size);
    case QVGUI_RESOURCE_BUILTIN_FONT:
        return al_create_builtin_font();
    case QVGUI_RESOURCE_BITMAP:
        return load_nine_patch_bitmap(r->path);
    default:
        return nullptr;
    }
}

} // namespace

bool qvgui_load_font(ALLEGRO_FONT **slot, const char *name, int size)
{
    if (!slot)
        return false;
    int type = name ? QVGUI_RESOURCE_FONT : QVGUI_RESOURCE_BUILTIN_FONT;
    return load_into(slot, qvgui_font, font_owner, &qvgui_fonts, name, type, size, [size](const char *n) {
        return n ? load_font_file(n, size) : al_create_builtin_font();
    });
}

bool qvgui_load_bitmap(NINE_PATCH_BITMAP **slot, const char *name)
{
    if (!slot || !name)
        return false;
    return load_into(slot, qvgui_bitmap, bitmap_owner, &qvgui_bitmaps, name, QVGUI_RESOURCE_BITMAP, 0,
                     [](const char *n) { return load_nine_patch_bitmap(n); });
}

QVGUI_RESOURCE *qvgui_find_resource(const char *name, int key)
{
    if (!name)
        return nullptr;
    ALLEGRO_DISPLAY *display = al_get_current_display();
    for (int i = 0; i < qvgui_resources; i++) {
        QVGUI_RESOURCE *r = qvgui_resource[i];
        if (r->size == key && r->display == display && std::strcmp(r->path, name) == 0)
            return r;
    }
    return nullptr;
}

QVGUI_RESOURCE *qvgui_get_resource(void)
{
    if (qvgui_resources >= QVGUI_MAX_RESOURCES)
        return nullptr;
    // An entry left by a load that never finished is reused.
    std::free(qvgui_resource[qvgui_resources]);
    QVGUI_RESOURCE *r = static_cast<QVGUI_RESOURCE *>(std::calloc(1, sizeof(QVGUI_RESOURCE)));
    qvgui_resource[qvgui_resources] = r;
    return r;
}

void qvgui_unload_resources(ALLEGRO_DISPLAY *display, bool remove)
{
    // Fallback fonts are links between shared font objects; note them while
    // every object is still alive, so reloading can link the new ones again.
    for (int i = 0; i < qvgui_resources; i++) {
        QVGUI_RESOURCE *r = qvgui_resource[i];
        if ((display && r->display != display) || r->unloaded || !r->data || !is_font_type(r->type))
            continue;
        ALLEGRO_FONT *fallback = al_get_fallback_font(static_cast<ALLEGRO_FONT *>(r->data));
        QVGUI_RESOURCE *target = fallback ? find_by_data(fallback) : nullptr;
        r->fallback = target && is_font_type(target->type) ? target : nullptr;
    }
    for (int i = qvgui_resources - 1; i >= 0; i--) {
        QVGUI_RESOURCE *r = qvgui_resource[i];
        if (display && r->display != display)
            continue;
        destroy_data(r);
        if (remove) {
            forget_owner(r);
            for (int j = 0; j < qvgui_resources; j++)
                if (qvgui_resource[j]->fallback == r)
                    qvgui_resource[j]->fallback = nullptr;
            std::free(r);
            for (int j = i; j < qvgui_resources - 1; j++)
                qvgui_resource[j] = qvgui_resource[j + 1];
            qvgui_resources--;
            qvgui_resource[qvgui_resources] = nullptr;
        }
    }
}

bool qvgui_reload_resource(QVGUI_RESOURCE *resource)
{
    if (!resource || !resource->data)
        return true;
    // A resource that was never unloaded is still good: making it again would
    // leave the old object behind (or, destroyed, dangling behind a fallback).
    if (!resource->unloaded)
        return true;
    if (resource->type != QVGUI_RESOURCE_BITMAP && !is_font_type(resource->type))
        return true;
    void *fresh = make_resource_data(resource);
    if (!fresh)
        return false;
    void *old = resource->data;
    resource->data = fresh;
    resource->unloaded = false;
    if (resource->type == QVGUI_RESOURCE_BITMAP) {
        patch_references(qvgui_bitmap, bitmap_owner, qvgui_bitmaps, resource, old);
    } else {
        patch_references(qvgui_font, font_owner, qvgui_fonts, resource, old);
        relink_fallbacks(resource);
    }
    return true;
}

bool qvgui_reload_resources(ALLEGRO_DISPLAY *display)
{
    bool ok = true;
    for (int i = 0; i < qvgui_resources; i++)
        if (qvgui_resource[i]->display == display && !qvgui_reload_resource(qvgui_resource[i]))
            ok = false;
    return ok;
}

void qvgui_remove_font_reference(ALLEGRO_FONT **slot)
{
    remove_reference(qvgui_font, font_owner, &qvgui_fonts, slot);
}

void qvgui_remove_bitmap_reference(NINE_PATCH_BITMAP **slot)
{
    remove_reference(qvgui_bitmap, bitmap_owner, &qvgui_bitmaps, slot);
}

bool qvgui_add_font_reference(ALLEGRO_FONT **slot)
{
    if (!slot || !*slot || qvgui_fonts >= QVGUI_MAX_REFERENCES)
        return false;
    QVGUI_RESOURCE *r = find_by_data(*slot);
    if (!r || !is_font_type(r->type))
        return false;
    add_reference(qvgui_font, font_owner, &qvgui_fonts, slot, r);
    return true;
}

bool qvgui_add_bitmap_reference(NINE_PATCH_BITMAP **slot)
{
    if (!slot || !*slot || qvgui_bitmaps >= QVGUI_MAX_REFERENCES)
        return false;
    QVGUI_RESOURCE *r = find_by_data(*slot);
    if (!r || r->type != QVGUI_RESOURCE_BITMAP)
        return false;
    add_reference(qvgui_bitmap, bitmap_owner, &qvgui_bitmaps, slot, r);
    return true;
}
