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

#include "utf8/unicode.h"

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

// A code point Allegro can draw; anything else shows as '^', as the text
// layer reads a broken sequence.
int drawable(int c)
{
    return (c > 0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF)) ? c : '^';
}

// Widths of the runs of one word, measured one character at a time: the
// width of characters [from, to) is the sum of the advances from each to
// the next, plus the last one's own advance.
class Measure {
public:
    Measure(const ALLEGRO_FONT *font, const Characters &text) : font_(font), text_(text) {}

    // Starts a run at character from.
    void start(int from)
    {
        from_ = from;
        to_ = from;
        kerned_ = 0;
    }

    // Width of [from, to); to only grows between two starts.
    int width_to(int to)
    {
        while (to_ < to - 1) {
            kerned_ += al_get_glyph_advance(font_, glyph(to_), glyph(to_ + 1));
            to_++;
        }
        if (to <= from_)
            return 0;
        return kerned_ + al_get_glyph_advance(font_, glyph(to - 1), ALLEGRO_NO_KERNING);
    }

private:
    int glyph(int i) const { return drawable(text_.code[static_cast<size_t>(i)]); }

    const ALLEGRO_FONT *font_;
    const Characters &text_;
    int from_ = 0, to_ = 0;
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
        measure.start(word);
        if (x > 0 && x + measure.width_to(p) + 4 >= wrap_limit) {
            // The spaces stay at the end of the line they ended.
            measure.start(word);
            for (int q = word; q < spaces_end; q++)
                place(x + measure.width_to(q));
            y += line;
            x = 0;
            drawn = spaces_end;
        }
        measure.start(drawn);
        for (int q = drawn; q < p; q++)
            place(x + measure.width_to(q));
        const int width = measure.width_to(p);
        if (color && p > drawn)
            draw_run(font, *color, left + static_cast<float>(x), top + static_cast<float>(y), chars, drawn, p);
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
