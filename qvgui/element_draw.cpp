// Drawing helpers shared by the standard element procedures.
#include "qvgui/element_draw.h"

#include "qvf/draw.h"
#include "utf8/unicode.h"

#include <algorithm>
#include <cstring>

QVGUI_THEME *qvgui_element_theme(const QVGUI_ELEMENT *d)
{
    return d->theme ? d->theme : qvgui_get_default_theme();
}

// Sizes are raised to the bitmap's minimum, so a patch can spill past the rectangle asked for.
void qvgui_draw_patch(NINE_PATCH_BITMAP *bitmap, ALLEGRO_COLOR tint, int x, int y, int w, int h)
{
    if (!bitmap)
        return;
    draw_nine_patch_bitmap(bitmap, tint, x, y, std::max(w, get_nine_patch_bitmap_min_width(bitmap)),
                           std::max(h, get_nine_patch_bitmap_min_height(bitmap)));
}

void qvgui_draw_box_background(const QVGUI_ELEMENT *d)
{
    QVGUI_THEME *theme = qvgui_element_theme(d);
    if (!theme)
        return;
    const QVGUI_THEME_STATE &n = theme->state[QVGUI_THEME_STATE_NORMAL];
    qvgui_draw_patch(n.bitmap[0], n.color[1], d->x, d->y, d->w, d->h);
    // Bitmap 1 goes over bitmap 0 on the same rectangle, both with colour 1.
    qvgui_draw_patch(n.bitmap[1], n.color[1], d->x, d->y, d->w, d->h);
}

namespace {

// Sets the clipping rectangle to its intersection with (x, y, w, h); false
// when nothing of it is left to draw in.
bool clip_within(int x, int y, int w, int h)
{
    int cx, cy, cw, ch;
    al_get_clipping_rectangle(&cx, &cy, &cw, &ch);
    int left = std::max(cx, x);
    int top = std::max(cy, y);
    // A negative width or height counts as 0. Clip (0, 0, 100, 50) and area (80, 10, 40, 20) leave
    // (80, 10, 20, 20).
    int right = std::min(cx + cw, x + std::max(w, 0));
    int bottom = std::min(cy + ch, y + std::max(h, 0));
    // The target bitmap's size also caps the right and bottom edges.
    if (ALLEGRO_BITMAP *target = al_get_target_bitmap()) {
        right = std::min(right, al_get_bitmap_width(target));
        bottom = std::min(bottom, al_get_bitmap_height(target));
    }
    if (right <= left || bottom <= top)
        return false;
    al_set_clipping_rectangle(left, top, right - left, bottom - top);
    return true;
}

} // namespace

void render_split_text(const ALLEGRO_FONT *font, ALLEGRO_COLOR color, float x, float y, float width,
                       const char *text)
{
    if (!font)
        return;
    char buffer[1024];
    // The copy lets the tab be cut in place without touching the caller's string; null text draws
    // as empty.
    ustrzcpy(buffer, sizeof buffer, text ? text : "");
    char *tab = std::strchr(buffer, '\t');
    if (!tab) {
        al_draw_text(font, color, x, y, ALLEGRO_ALIGN_LEFT, buffer);
        return;
    }
    *tab = '\0';
    const char *right = tab + 1;
    const int right_width = al_get_text_width(font, right);
    const int line = al_get_font_line_height(font);
    // Each part narrows the original clip, which is restored after each so the second does not
    // start from the first's rectangle.
    int cx, cy, cw, ch;
    al_get_clipping_rectangle(&cx, &cy, &cw, &ch);
    if (clip_within(static_cast<int>(x + width - right_width), static_cast<int>(y), right_width, line))
        al_draw_text(font, color, x + width, y, ALLEGRO_ALIGN_RIGHT, right);
    al_set_clipping_rectangle(cx, cy, cw, ch);
    // With width 200 and a right part 50 wide, the right part may use x + 150 to x + 200 and the
    // left part x to x + 146.
    if (clip_within(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width - right_width - 4), line))
        al_draw_text(font, color, x, y, ALLEGRO_ALIGN_LEFT, buffer);
    al_set_clipping_rectangle(cx, cy, cw, ch);
}

ALLEGRO_COLOR interpolate_colour(ALLEGRO_COLOR a, ALLEGRO_COLOR b, int t)
{
    // t 32 gives 0.5, t 100 gives 1 and t -5 gives 0.
    return interpolate(a, b, std::min(std::max(static_cast<float>(t) / 64.0f, 0.0f), 1.0f));
}

int qvgui_line_height(const ALLEGRO_FONT *font)
{
    return font ? al_get_font_line_height(font) : 0;
}

int qvgui_drawable_char(int c)
{
    // 0 also becomes '^', since only values above 0 pass.
    return (c > 0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF)) ? c : '^';
}
