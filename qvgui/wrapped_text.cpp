// Word-wrapped layout of a text.
//
// The text is read once with the text layer, character by character, so the
// layout ends where the text layer says the text ends (a sequence cut short
// by the terminator is one character, never a step over it). Each character
// is measured once, by its advance towards the next one (kerning included),
// so that the width of every prefix of a word comes from the one before it:
// laying out a text costs time in proportion to its length, however long
// its words are.
#include "qvgui/wrapped_text.h"

#include "qvgui/element_draw.h"

#include "utf8/unicode.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Place {
    int x, y;
};

// The characters of a text as the text layer reads them, and the advance
// of each towards the next one in the same word.
struct Characters {
    std::vector<int> code;

    explicit Characters(const char *text)
    {
        for (const char *p = text; *p;)
            code.push_back(ugetxc(&p));
    }

    int size() const { return static_cast<int>(code.size()); }
};

int drawable(int c)
{
    return qvgui_drawable_char(c);
}

// Widths of the runs of one word, measured one character at a time: the
// width of characters [from, to) is the sum of the advances from each to
// the next, plus the last one's own advance.
class Measure {
public:
    Measure(const ALLEGRO_FONT *font, const Characters &text) : font_(font), text_(text) {}

    // Starts a run at character from, ending before character end.
    void start(int from, int end)
    {
        from_ = from;
        end_ = end;
        to_ = from;
        kerned_ = 0;
    }

    // Where character to starts: the advances of the characters before it
    // in the run, each towards the next. to never goes back between two
    // starts.
    int kerned_to(int to)
    {
        while (to_ < to) {
            const int next = to_ + 1 < end_ ? glyph(to_ + 1) : ALLEGRO_NO_KERNING;
            kerned_ += al_get_glyph_advance(font_, glyph(to_), next);
            to_++;
        }
        return kerned_;
    }

    // Width of [from, to).
    int width_to(int to)
    {
        if (to <= from_)
            return 0;
        return kerned_to(to - 1) + al_get_glyph_advance(font_, glyph(to - 1), ALLEGRO_NO_KERNING);
    }

private:
    int glyph(int i) const { return drawable(text_.code[static_cast<size_t>(i)]); }

    const ALLEGRO_FONT *font_;
    const Characters &text_;
    int from_ = 0, end_ = 0, to_ = 0;
    int kerned_ = 0;
};

void draw_run(const ALLEGRO_FONT *font, ALLEGRO_COLOR color, float x, float y, const Characters &text, int from,
              int to)
{
    std::string bytes;
    char one[8];
    for (int i = from; i < to; i++)
        bytes.append(one, static_cast<size_t>(usetc(one, drawable(text.code[static_cast<size_t>(i)]))));
    al_draw_text(font, color, x, y, ALLEGRO_ALIGN_LEFT, bytes.c_str());
}

// The target's clipping rectangle in drawing coordinates (through the
// inverse of the current transform); false when it cannot be told.
bool visible_area(float *left, float *top, float *right, float *bottom)
{
    const ALLEGRO_TRANSFORM *current = al_get_current_transform();
    if (!current || !al_get_target_bitmap())
        return false;
    ALLEGRO_TRANSFORM inverse;
    al_copy_transform(&inverse, current);
    if (!al_check_inverse(&inverse, 1e-6f))
        return false;
    al_invert_transform(&inverse);
    int cx, cy, cw, ch;
    al_get_clipping_rectangle(&cx, &cy, &cw, &ch);
    const float xs[] = {static_cast<float>(cx), static_cast<float>(cx + cw)};
    const float ys[] = {static_cast<float>(cy), static_cast<float>(cy + ch)};
    bool first = true;
    for (float px : xs) {
        for (float py : ys) {
            float tx = px, ty = py;
            al_transform_coordinates(&inverse, &tx, &ty);
            *left = first ? tx : std::min(*left, tx);
            *right = first ? tx : std::max(*right, tx);
            *top = first ? ty : std::min(*top, ty);
            *bottom = first ? ty : std::max(*bottom, ty);
            first = false;
        }
    }
    return true;
}

// Draws characters [from, to) of a run whose first character stands at
// (x, y), leaving out those wholly outside the target's clipping rectangle
// (with a margin for glyphs reaching past their advance): a long word costs
// drawing only what shows.
void draw_visible(const ALLEGRO_FONT *font, ALLEGRO_COLOR color, float x, float y, int line, Measure *measure,
                  const Characters &text, int from, int to)
{
    float left, top, right, bottom;
    if (!visible_area(&left, &top, &right, &bottom)) {
        draw_run(font, color, x, y, text, from, to);
        return;
    }
    const float margin = static_cast<float>(2 * line + 8);
    if (y + static_cast<float>(line) + margin < top || y - margin > bottom)
        return;
    // Positions are asked in increasing order only.
    measure->start(from, to);
    int first = from, first_at = 0;
    while (first < to) {
        const int next_at = measure->kerned_to(first + 1);
        if (x + static_cast<float>(next_at) + margin >= left)
            break;
        first++;
        first_at = next_at;
    }
    int last = first, at = first_at;
    while (last < to && x + static_cast<float>(at) - margin <= right) {
        last++;
        if (last < to)
            at = measure->kerned_to(last);
    }
    if (last > first)
        draw_run(font, color, x + static_cast<float>(first_at), y, text, first, last);
}

// Walks the layout; draws it when asked, and records where each character
// (and the end of the text) stands when asked.
int lay_out(const ALLEGRO_FONT *font, const ALLEGRO_COLOR *color, float left, float top, int wrap_limit,
            const char *text, std::vector<Place> *places)
{
    if (!font || !text)
        return 0;
    const Characters chars(text);
    const int n = chars.size();
    const int line = al_get_font_line_height(font);
    Measure measure(font, chars);
    int x = 0, y = 0;
    auto place = [&](int at_x) {
        if (places)
            places->push_back({at_x, y});
    };
    auto code = [&](int i) { return chars.code[static_cast<size_t>(i)]; };
    int s = 0;
    while (s < n) {
        if (code(s) == '\n') {
            place(x);
            s++;
            y += line;
            x = 0;
            continue;
        }
        const int word = s;
        int p = s;
        while (p < n && code(p) != '\n' && uisspace(code(p)))
            p++;
        const int spaces_end = p;
        while (p < n && !uisspace(code(p)))
            p++;
        int drawn = word;
        measure.start(word, p);
        if (x > 0 && x + measure.width_to(p) + 4 >= wrap_limit) {
            // The spaces stay at the end of the line they ended.
            measure.start(word, p);
            for (int q = word; q < spaces_end; q++)
                place(x + measure.width_to(q));
            y += line;
            x = 0;
            drawn = spaces_end;
        }
        measure.start(drawn, p);
        for (int q = drawn; q < p; q++)
            place(x + measure.width_to(q));
        const int width = measure.width_to(p);
        if (color && p > drawn)
            draw_visible(font, *color, left + static_cast<float>(x), top + static_cast<float>(y), line, &measure, chars,
                         drawn, p);
        x += width;
        s = p;
    }
    place(x);
    return y + line;
}

} // namespace

int qvgui_draw_wrapped_text(const ALLEGRO_FONT *font, ALLEGRO_COLOR color, float left, float top, int wrap_limit,
                            const char *text)
{
    return lay_out(font, &color, left, top, wrap_limit, text, nullptr);
}

int qvgui_wrapped_text_height(const ALLEGRO_FONT *font, int wrap_limit, const char *text)
{
    return lay_out(font, nullptr, 0, 0, wrap_limit, text, nullptr);
}

bool qvgui_wrapped_text_caret(const ALLEGRO_FONT *font, int wrap_limit, const char *text, int index, int *x, int *y)
{
    std::vector<Place> places;
    lay_out(font, nullptr, 0, 0, wrap_limit, text, &places);
    if (index < 0 || index >= static_cast<int>(places.size()))
        return false;
    if (x)
        *x = places[static_cast<size_t>(index)].x;
    if (y)
        *y = places[static_cast<size_t>(index)].y;
    return true;
}
