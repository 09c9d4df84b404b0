/*
 * Renders the 256 single-byte codes of a TrueType font, or of a bitmap font from
 * qvf_load_bitmap_font, onto one square page, giving each code a cell and sub-bitmap.
 * qvf_generate_font runs lay_out once without drawing to find the smallest page that fits, then
 * again to draw. The source fonts are destroyed afterwards, as the glyphs live on the page alone.
 */
#include "qvf/font.h"

#include <allegro5/allegro_ttf.h>

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

const int first_page_size = 256;
// Beyond this a sheet is not worth having: the font is refused.
const int largest_page_size = 16384;

// Case-insensitive suffix test: "FONT.TTF" loads through the TrueType add-on, any other name as a
// bitmap font.
bool is_truetype_name(const char *filename)
{
    size_t n = strlen(filename);
    return n >= 4 && strcasecmp(filename + n - 4, ".ttf") == 0;
}

void destroy_glyphs(QVF_FONT *font)
{
    for (QVF_FONT_GLYPH &g : font->glyph) {
        al_destroy_bitmap(g.bitmap);
        g.bitmap = nullptr;
    }
}

ALLEGRO_BITMAP *create_page(int size)
{
    ALLEGRO_BITMAP *page = al_create_bitmap(size, size);
    if (!page)
        return nullptr;
    // Leaves the page as target with an identity transform so glyph positions are page pixels; the
    // caller's stored state puts the old target back.
    al_set_target_bitmap(page);
    ALLEGRO_TRANSFORM identity;
    al_identity_transform(&identity);
    al_use_transform(&identity);
    al_clear_to_color(al_map_rgba_f(0, 0, 0, 0));
    return page;
}

enum LayoutResult { LAYOUT_DONE, LAYOUT_GROW, LAYOUT_FAILED };

// One pass over the 256 codes: places every glyph on a page of `size`
// pixels, stopping early when the page is too small. With `drawing`, each glyph
// is drawn onto the page and gets its sub-bitmap; without, the pass only
// finds out whether the page is large enough.
LayoutResult lay_out(QVF_FONT *font, ALLEGRO_FONT *main_font, ALLEGRO_FONT *half_font,
                     bool outline, int size, bool drawing)
{
    // Outline glyphs take 4 pixels of padding instead of 1, to make room for the black copies
    // drawn around them.
    const int pad = outline ? 4 : 1;
    const ALLEGRO_COLOR black = al_map_rgba_f(0, 0, 0, 1);
    const ALLEGRO_COLOR white = al_map_rgba_f(1, 1, 1, 1);
    int x = 1, y = 1;
    for (int c = 0; c < 256; c++) {
        char text[2] = {static_cast<char>(c), 0};
        const char *draw = text;
        ALLEGRO_FONT *use = main_font;
        int tw = al_get_text_width(main_font, text);
        if (tw <= 0 && c == 179) {
            // No glyph for the superscript three: a half-size 3 stands in.
            use = half_font;
            draw = "3";
            tw = al_get_text_width(half_font, draw);
        }
        int w = tw + pad;
        int lh = al_get_font_line_height(use) + pad;
        int bx, by, bw, bh;
        al_get_text_dimensions(use, draw, &bx, &by, &bw, &bh);
        int left = 0;
        // A glyph reaching left of its origin is shifted right and its cell widened: bx = -2 at x
        // = 10 draws at 12, w grows by 2, and g.x stays 10.
        if (bx < 0) {
            left = -bx;
            x += left;
            w += left;
        }
        if (x + w > size) {
            y += lh;
            x = 1 + left;
        }
        if (y + lh >= size || x + w > size)
            return LAYOUT_GROW;
        // The dry run returns only DONE or GROW; FAILED comes only from a sub-bitmap failure while
        // drawing.
        if (!drawing) {
            x += w;
            continue;
        }
        int dx = x + 1;
        float fx = static_cast<float>(x), fy = static_cast<float>(y);
        float fdx = static_cast<float>(dx);
        // The four black copies sit one pixel above, below, left and right of the white glyph at
        // (x + 1, y + 1), drawn last so it stays on top.
        if (outline) {
            al_draw_text(use, black, fdx, fy, 0, draw);
            al_draw_text(use, black, fdx, fy + 2, 0, draw);
            al_draw_text(use, black, fx, fy + 1, 0, draw);
            al_draw_text(use, black, fx + 2, fy + 1, 0, draw);
        }
        al_draw_text(use, white, fdx, fy + 1, 0, draw);

        QVF_FONT_GLYPH &g = font->glyph[c];
        g.x = x - left;
        g.y = y;
        // Code 0 is an empty string, so with pad 1 its w - 2 is -1 and clamps to 0.
        g.width = w - 2 > 0 ? w - 2 : 0;
        g.height = lh - 2 > 0 ? lh - 2 : 0;
        g.bitmap = al_create_sub_bitmap(font->page, g.x, g.y, g.width, g.height);
        if (!g.bitmap) {
            printf("could not create sub-bitmap\n");
            return LAYOUT_FAILED;
        }
        x += w;
    }
    return LAYOUT_DONE;
}

} // namespace

QVF_FONT *qvf_generate_font(const char *filename, int size, int flags)
{
    if (!filename)
        return nullptr;
    const bool outline = (flags & QVF_FONT_OUTLINE) != 0;
    QVF_FONT *font = static_cast<QVF_FONT *>(al_calloc(1, sizeof(QVF_FONT)));
    if (!font)
        return nullptr;

    ALLEGRO_FONT *main_font = nullptr, *half_font = nullptr;
    if (is_truetype_name(filename)) {
        main_font = al_load_ttf_font(filename, size, 0);
        half_font = al_load_ttf_font(filename, size / 2, 0);
    } else {
        main_font = qvf_load_bitmap_font(filename);
        half_font = main_font;
    }
    if (!main_font || !half_font) {
        printf("font did not load\n");
        if (half_font != main_font)
            al_destroy_font(half_font);
        al_destroy_font(main_font);
        al_free(font);
        return nullptr;
    }

    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP | ALLEGRO_STATE_TRANSFORM |
                               ALLEGRO_STATE_BLENDER);
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_INVERSE_ALPHA);
    // The smallest page, doubling from the first size, that holds every
    // glyph is found before anything is drawn; the glyphs are then drawn
    // once, in one held batch.
    int page_size = first_page_size;
    LayoutResult result;
    while ((result = lay_out(font, main_font, half_font, outline, page_size, false)) == LAYOUT_GROW) {
        page_size *= 2;
        // Sizes tried are 256, 512, 1024, 2048, 4096, 8192 and 16384; at 32768 the font is
        // refused.
        if (page_size > largest_page_size) {
            result = LAYOUT_FAILED;
            break;
        }
    }
    if (result == LAYOUT_DONE) {
        font->page = create_page(page_size);
        if (font->page) {
            al_hold_bitmap_drawing(true);
            result = lay_out(font, main_font, half_font, outline, page_size, true);
            al_hold_bitmap_drawing(false);
        } else {
            result = LAYOUT_FAILED;
        }
    }
    al_restore_state(&state);
    // A bitmap font serves as both main and half font, so it is destroyed only once.
    if (half_font != main_font)
        al_destroy_font(half_font);
    al_destroy_font(main_font);

    if (result != LAYOUT_DONE) {
        // al_calloc left unreached glyph bitmaps null, so a drawing pass that stopped part way is
        // undone here too.
        qvf_destroy_font(font);
        return nullptr;
    }
    font->adjust = outline ? 1.0f : 0.0f;
    font->scale = 1.0f;
    return font;
}

void qvf_destroy_font(QVF_FONT *font)
{
    if (!font)
        return;
    destroy_glyphs(font);
    al_destroy_bitmap(font->page);
    al_free(font);
}
