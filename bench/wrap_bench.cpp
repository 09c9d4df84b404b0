// One draw of word-wrapped text holding a single long word (250, 1000 and
// 4000 letters), in the text box and in the multi-line entry with its caret,
// with the theme's TrueType font into a memory bitmap. The baseline, run
// here too, is the former layout, which measured every prefix of a word as a
// string of its own to place each character. Goal: one draw of a
// 4000-letter word under 2 ms.
//
// Usage: wrap_bench [font.ttf]  (default: Signpgsc.ttf in the build's data/)
#include "bench/bench_timing.h"
#include "qvgui/qvgui.h"
#include "qvgui/wrapped_text.h"
#include "utf8/unicode.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// ------------------------------------------------- the former layout

struct Place {
    // One caret position: x from the start of the line and y of the line's top, both in pixels
    // relative to the text's origin.
    int x, y;
};

// Measures the bytes from start to end as a string reference over the text itself, without
// copying. An empty or reversed range gives 0.
int old_width_of(const ALLEGRO_FONT *font, const char *start, const char *end)
{
    if (end <= start)
        return 0;
    ALLEGRO_USTR_INFO info;
    const ALLEGRO_USTR *piece = al_ref_buffer(&info, start, static_cast<size_t>(end - start));
    return al_get_ustr_width(font, piece);
}

// The former walk, step for step (texts of valid UTF-8 only here).
int old_lay_out(const ALLEGRO_FONT *font, const ALLEGRO_COLOR *color, float left, float top, int wrap_limit,
                const char *text, std::vector<Place> *places)
{
    // Each newline and each wrap move y down by one font line and set x back to 0.
    const int line = al_get_font_line_height(font);
    int x = 0, y = 0;
    const char *s = text;
    // Records a position only when a list was given, so a draw-only pass costs no pushes.
    auto place = [&](int at_x) {
        if (places)
            places->push_back({at_x, y});
    };
    // Each pass takes one newline, or one word with the spaces before it.
    while (*s) {
        if (ugetc(s) == '\n') {
            place(x);
            s += uwidth(s);
            y += line;
            x = 0;
            continue;
        }
        const char *word = s;
        const char *p = s;
        // Gathers the spaces before the word but stops at a newline, so the newline is handled as
        // a line break on the next pass.
        while (*p && ugetc(p) != '\n' && uisspace(ugetc(p)))
            p += uwidth(p);
        const char *spaces_end = p;
        while (*p && !uisspace(ugetc(p)))
            p += uwidth(p);
        const char *drawn = word;
        // Wraps only when the line already holds something: a word at x = 0 is never moved and may
        // run past the box. For example, with wrap_limit 296, x = 250 and a 50-pixel word, 250 +
        // 50 + 4 = 304 >= 296, so the word moves to the next line.
        if (x > 0 && x + old_width_of(font, word, p) + 4 >= wrap_limit) {
            // The spaces before a wrapped word keep their positions at the end of the old line and
            // are not drawn on the new one.
            for (const char *q = word; q < spaces_end; q += uwidth(q))
                place(x + old_width_of(font, word, q));
            y += line;
            x = 0;
            drawn = spaces_end;
        }
        // The cost measured here: each character's x is the width of the whole prefix before it,
        // so an n-letter word measures strings of 0 to n-1 letters, about n²/2 characters in all.
        for (const char *q = drawn; q < p; q += uwidth(q))
            place(x + old_width_of(font, drawn, q));
        if (color && p > drawn) {
            ALLEGRO_USTR_INFO info;
            const ALLEGRO_USTR *piece = al_ref_buffer(&info, drawn, static_cast<size_t>(p - drawn));
            al_draw_ustr(font, *color, left + static_cast<float>(x), top + static_cast<float>(y), ALLEGRO_ALIGN_LEFT,
                         piece);
        }
        // The line advances by the width of what was drawn, not counting any spaces left behind by
        // a wrap.
        x += old_width_of(font, drawn, p);
        s = p;
    }
    // The position after the last character, so places ends up with one entry more than the number
    // of characters.
    place(x);
    return y + line;
}

// The former text box draw: the layout drawn once.
void old_text_box_draw(const ALLEGRO_FONT *font, const QVGUI_ELEMENT &e)
{
    ALLEGRO_COLOR black = al_map_rgb(0, 0, 0);
    old_lay_out(font, &black, static_cast<float>(e.x + 4), static_cast<float>(e.y), e.w - 4,
                static_cast<const char *>(e.dp), nullptr);
}

// The former multi-line entry draw: the layout drawn, then walked again to
// place the caret.
void old_entry_draw(const ALLEGRO_FONT *font, const QVGUI_ELEMENT &e)
{
    old_text_box_draw(font, e);
    std::vector<Place> places;
    // A second walk with no colour, only to collect positions. For a single word, d2 = letters
    // indexes the final position, after the last letter.
    old_lay_out(font, nullptr, 0, 0, e.w - 4, static_cast<const char *>(e.dp), &places);
    const Place &caret = places[static_cast<size_t>(e.d2)];
    // The caret is a 10-pixel vertical line at the collected position.
    al_draw_line(static_cast<float>(e.x + 4 + caret.x), static_cast<float>(e.y + caret.y),
                 static_cast<float>(e.x + 4 + caret.x), static_cast<float>(e.y + caret.y + 10), al_map_rgb(0, 0, 0),
                 1);
}

std::string default_font()
{
    ALLEGRO_PATH *path = al_get_standard_path(ALLEGRO_EXENAME_PATH);
    if (!path)
        return "Signpgsc.ttf";
    // Drops the last directory of the program's path and looks for data/Signpgsc.ttf next to it.
    al_remove_path_component(path, -1);
    al_append_path_component(path, "data");
    al_set_path_filename(path, "Signpgsc.ttf");
    std::string name = al_path_cstr(path, ALLEGRO_NATIVE_PATH_SEP);
    al_destroy_path(path);
    return name;
}

} // namespace

int main(int argc, char **argv)
{
    if (!al_init() || !al_init_font_addon() || !al_init_ttf_addon() || !al_init_primitives_addon()) {
        std::printf("Allegro did not start\n");
        return 1;
    }
    const std::string font_file = argc > 1 ? argv[1] : default_font();
    // The font's glyphs and the target are memory bitmaps, since no display is created here.
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    ALLEGRO_FONT *font = al_load_ttf_font(font_file.c_str(), 16, 0);
    if (!font) {
        std::printf("cannot load %s\n", font_file.c_str());
        return 1;
    }
    ALLEGRO_BITMAP *target = al_create_bitmap(320, 240);
    al_set_target_bitmap(target);
    qvgui_init();
    QVGUI_THEME looks = {};
    QVGUI_THEME *theme = &looks;
    // Every theme state uses the same font and colour, so the old and new draws differ only in how
    // they lay out the text.
    for (int s = 0; s < QVGUI_THEME_STATES; s++) {
        theme->state[s].font[0] = font;
        theme->state[s].color[0] = al_map_rgb(0, 0, 0);
    }

    std::printf("One draw of a single word, 16-pixel TrueType font, into a 300-pixel box\n");
    std::printf("%-28s %8s %12s %12s %10s\n", "", "letters", "before (ms)", "after (ms)", "speed-up");
    double entry_4000 = 0, box_4000 = 0;
    for (int letters : {250, 1000, 4000}) {
        std::string word;
        for (int i = 0; i < letters; i++)
            word += static_cast<char>('a' + i % 26);
        QVGUI_ELEMENT e[2] = {};
        e[0].proc = qvgui_textbox_proc;
        e[0].x = 10;
        e[0].y = 10;
        e[0].w = 300;
        e[0].h = 200;
        e[0].theme = theme;
        e[0].dp = &word[0];
        e[0].root = e;
        // The old layout is quadratic in word length, so it gets fewer passes for the 4000-letter
        // word.
        const int rounds_before = letters > 1000 ? 3 : 5;

        // Text box.
        const double box_before = bench_best_ms(rounds_before, [&] { old_text_box_draw(font, e[0]); });
        // The new text box draws through its own procedure's draw message, with the same element
        // as the old draw.
        const double box_after = bench_best_ms(9, [&] { qvgui_textbox_proc(QVGUI_MSG_DRAW, &e[0], 0); });
        std::printf("%-28s %8d %12.3f %12.3f %9.0fx\n", "text box", letters, box_before, box_after,
                    box_before / box_after);

        // Multi-line entry with its caret at the end.
        e[0].proc = qvgui_editbox_proc;
        e[0].d1 = letters;
        // d2 puts the caret after the last letter, which old_entry_draw also uses as its index
        // into the position list.
        e[0].d2 = letters;
        e[0].flags = QVGUI_D_GOTFOCUS;
        e[0].ticks = 0;
        const double entry_before = bench_best_ms(rounds_before, [&] { old_entry_draw(font, e[0]); });
        const double entry_after = bench_best_ms(9, [&] { qvgui_editbox_proc(QVGUI_MSG_DRAW, &e[0], 0); });
        std::printf("%-28s %8d %12.3f %12.3f %9.0fx\n", "multi-line entry, caret", letters, entry_before,
                    entry_after, entry_before / entry_after);
        // Only the 4000-letter figures are kept for the goals checked after the loop.
        if (letters == 4000) {
            box_4000 = box_after;
            entry_4000 = entry_after;
        }
    }
    const double goal = 2.0;
    std::printf("4000 letters: text box %.3f ms, multi-line entry %.3f ms\n", box_4000, entry_4000);
    bool met = bench_goal("one draw of a 4000-letter word in the text box under 2 ms", box_4000 < goal);
    met &= bench_goal("one draw of a 4000-letter word in the multi-line entry under 2 ms", entry_4000 < goal);
    std::printf("all goals %s\n", met ? "met" : "NOT met");

    // The GUI is shut down before the target bitmap and the font it drew with are freed.
    qvgui_exit();
    al_destroy_bitmap(target);
    al_destroy_font(font);
    return 0;
}
