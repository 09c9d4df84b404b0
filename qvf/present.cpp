// Showing a frame on the window: all of it with a flip, or, when only a
// small part changed since the last frame shown, just that part.
#include "qvf/present.h"

#include <allegro5/allegro_opengl.h>

namespace {

// GLX entry points, found through Allegro so that nothing links to GLX
// directly; the X display and drawable are passed as opaque values.
typedef void *(*GET_CURRENT_DISPLAY)(void);
typedef unsigned long (*GET_CURRENT_DRAWABLE)(void);
typedef void (*COPY_SUB_BUFFER)(void *display, unsigned long drawable, int x, int y, int width, int height);

struct REGION_COPY {
    ALLEGRO_DISPLAY *display = nullptr; // the display the entry points were looked up for
    GET_CURRENT_DISPLAY current_display = nullptr;
    GET_CURRENT_DRAWABLE current_drawable = nullptr;
    COPY_SUB_BUFFER copy = nullptr;
};
REGION_COPY region_copy;

struct REGION {
    bool asked = false;
    int x = 0, y = 0, w = 0, h = 0;
};
REGION region;

const REGION_COPY *find_region_copy(ALLEGRO_DISPLAY *display)
{
    if (!display)
        return nullptr;
    if (region_copy.display != display) {
        region_copy = REGION_COPY();
        region_copy.display = display;
        if ((al_get_display_flags(display) & ALLEGRO_OPENGL) && al_get_current_display() == display &&
            al_have_opengl_extension("GLX_MESA_copy_sub_buffer")) {
            region_copy.current_display =
                reinterpret_cast<GET_CURRENT_DISPLAY>(al_get_opengl_proc_address("glXGetCurrentDisplay"));
            region_copy.current_drawable =
                reinterpret_cast<GET_CURRENT_DRAWABLE>(al_get_opengl_proc_address("glXGetCurrentDrawable"));
            region_copy.copy = reinterpret_cast<COPY_SUB_BUFFER>(al_get_opengl_proc_address("glXCopySubBufferMESA"));
        }
    }
    if (!region_copy.current_display || !region_copy.current_drawable || !region_copy.copy)
        return nullptr;
    return &region_copy;
}

} // namespace

bool qvf_can_show_region(ALLEGRO_DISPLAY *display)
{
    return find_region_copy(display) != nullptr;
}

void qvf_show_only_region(int x, int y, int w, int h)
{
    region.asked = true;
    region.x = x;
    region.y = y;
    region.w = w;
    region.h = h;
}

void qvf_forget_region(void)
{
    region = REGION();
}

bool qvf_show_frame(ALLEGRO_DISPLAY *display)
{
    const REGION asked = region;
    qvf_forget_region();
    if (!display)
        return false;
    const REGION_COPY *copy = asked.asked ? find_region_copy(display) : nullptr;
    void *x_display = copy ? copy->current_display() : nullptr;
    const unsigned long drawable = copy ? copy->current_drawable() : 0;
    if (!x_display || !drawable) {
        al_flip_display();
        return true;
    }
    if (asked.w > 0 && asked.h > 0) {
        // GLX counts rows from the bottom of the window.
        const int bottom = al_get_display_height(display) - (asked.y + asked.h);
        copy->copy(x_display, drawable, asked.x, bottom, asked.w, asked.h);
    }
    return false;
}
