// Typing into the text elements: an initial buffer of arbitrary bytes, then
// a sequence of editing events (characters of any code point, Backspace,
// Delete, Home, End, arrows with and without Ctrl, Enter, pointer clicks,
// the caret's timer, the wheel) sent to one element, which is drawn after
// every event: the single-line entry without a byte limit, with its limit in
// aux1 or in dp_size, the multi-line entry with and without dp_size, or the
// text box. The text buffer is allocated at exactly its stated size, so the
// address sanitizer sees any access outside it; after every event the text
// must still end inside it.
//
// Input: kind, character limit, buffer size, flags, initial length (two
// bytes, little-endian; at most 256 are used), the initial bytes, then up to
// 512 events: an opcode byte and its arguments (a character takes one byte,
// or four for any code point; a click takes two). The target is a small
// memory bitmap, so that drawing after every event stays quick.
#include "qvgui/qvgui.h"
#include "qvgui/input_state.h"
#include "utf8/unicode.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_primitives.h>
#include <allegro5/allegro_ttf.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

enum Kind { ENTRY, ENTRY_AUX1, ENTRY_SIZE, MULTI_LINE, MULTI_LINE_SIZE, TEXT_BOX, KINDS };

ALLEGRO_FONT *font = nullptr;
ALLEGRO_BITMAP *target = nullptr;
QVGUI_THEME looks;

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// Reads the input front to back; past its end every read gives 0.
struct Reader {
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    unsigned byte() { return at < size ? data[at++] : 0; }
    int32_t word()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; i++)
            v |= static_cast<uint32_t>(byte()) << (8 * i);
        return static_cast<int32_t>(v);
    }
};

void ctrl(bool down)
{
    ALLEGRO_EVENT event = {};
    event.type = down ? ALLEGRO_EVENT_KEY_DOWN : ALLEGRO_EVENT_KEY_UP;
    event.keyboard.keycode = ALLEGRO_KEY_LCTRL;
    qvgui_note_input_event(&event);
}

int send(QVGUI_ELEMENT *e, int msg, int c)
{
    return e->proc(msg, e, c);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!al_init() || !al_init_font_addon() || !al_init_ttf_addon() || !al_init_primitives_addon())
        abort();
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    font = al_create_builtin_font();
    target = al_create_bitmap(96, 64);
    if (!font || !target)
        abort();
    al_set_target_bitmap(target);
    for (auto &state : looks.state) {
        state.font[0] = font;
        for (auto &color : state.color)
            color = al_map_rgb(0, 0, 0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Reader in{data, size};
    const Kind kind = static_cast<Kind>(in.byte() % KINDS);
    const int characters = static_cast<int>(in.byte() % 80);
    const int stated = 1 + static_cast<int>(in.byte() % 96);
    const unsigned flags = in.byte();
    size_t initial = in.byte();
    initial |= static_cast<size_t>(in.byte()) << 8;
    initial = std::min(initial, size - std::min(size, in.at));
    initial = std::min<size_t>(initial, 256);
    const uint8_t *start = data + in.at;
    in.at += initial;

    // The buffer: exactly the stated size when the element is told it,
    // else room for what typing can add (each character at most 6 bytes,
    // and never more characters than the limit or than were there).
    const bool limited = kind == ENTRY_AUX1 || kind == ENTRY_SIZE || kind == MULTI_LINE_SIZE;
    const bool unterminated = limited && (flags & 1);
    size_t buffer_size;
    if (limited) {
        buffer_size = static_cast<size_t>(stated);
    } else {
        buffer_size = initial + 1 + 6 * std::max(static_cast<size_t>(characters), initial);
    }
    char *buffer = static_cast<char *>(std::malloc(buffer_size));
    if (!buffer)
        return 0;
    if (unterminated) {
        // No zero byte where the element expects its text to end.
        for (size_t i = 0; i < buffer_size; i++)
            buffer[i] = static_cast<char>(initial ? (start[i % initial] | 1) : 0x80);
    } else {
        const size_t n = std::min(initial, buffer_size - 1);
        std::memcpy(buffer, start, n);
        buffer[n] = '\0';
    }

    QVGUI_ELEMENT e[2] = {};
    e[0].proc = kind == TEXT_BOX ? qvgui_textbox_proc
                : (kind == MULTI_LINE || kind == MULTI_LINE_SIZE) ? qvgui_editbox_proc
                : (flags & 2) ? qvgui_edit_integer_proc
                              : qvgui_edit_proc;
    e[0].x = 4;
    e[0].y = 4;
    e[0].w = 40 + static_cast<int>((flags >> 2) & 63);
    e[0].h = 24 + static_cast<int>((flags >> 4) & 15) * 4;
    e[0].theme = &looks;
    e[0].d1 = characters;
    e[0].dp = buffer;
    e[0].root = e;
    e[0].flags = QVGUI_D_GOTFOCUS;
    if (kind == ENTRY_AUX1)
        e[0].aux1 = stated;
    if (kind == ENTRY_SIZE || kind == MULTI_LINE_SIZE)
        e[0].dp_size = stated;
    send(&e[0], QVGUI_MSG_START, 0);
    if (kind == TEXT_BOX && (flags & 8)) {
        // The made-up scroll bar, over a text taller than the box.
        e[0].aux1 = 8;
        e[0].aux2 = e[0].h + 40;
    }

    auto text_ends_inside = [&] {
        check(std::memchr(buffer, 0, buffer_size) != nullptr);
        check(static_cast<size_t>(ustrsizez(buffer)) <= buffer_size);
    };
    // A buffer without its zero byte was mended when the element started.
    text_ends_inside();
    send(&e[0], QVGUI_MSG_DRAW, 0);

    for (int events = 0; in.more() && events < 512; events++) {
        const unsigned op = in.byte() % 16;
        switch (op) {
        case 0: // a character below 128
            send(&e[0], QVGUI_MSG_CHAR, static_cast<int>(in.byte() & 0x7F));
            break;
        case 1: // any code point, any int
            send(&e[0], QVGUI_MSG_CHAR, in.word());
            break;
        case 2: // a character of two or three bytes
            send(&e[0], QVGUI_MSG_CHAR, 0x80 + static_cast<int>(in.byte()) * 61);
            break;
        case 3:
            send(&e[0], QVGUI_MSG_KEYDOWN, ALLEGRO_KEY_BACKSPACE);
            break;
        case 4:
            send(&e[0], QVGUI_MSG_KEYDOWN, ALLEGRO_KEY_DELETE);
            break;
        case 5:
            send(&e[0], QVGUI_MSG_KEYDOWN, ALLEGRO_KEY_HOME);
            break;
        case 6:
            send(&e[0], QVGUI_MSG_KEYDOWN, ALLEGRO_KEY_END);
            break;
        case 7:
            send(&e[0], QVGUI_MSG_KEYREPEAT, ALLEGRO_KEY_LEFT);
            break;
        case 8:
            send(&e[0], QVGUI_MSG_KEYDOWN, ALLEGRO_KEY_RIGHT);
            break;
        case 9:
        case 10:
            ctrl(true);
            send(&e[0], QVGUI_MSG_KEYDOWN, op == 9 ? ALLEGRO_KEY_LEFT : ALLEGRO_KEY_RIGHT);
            ctrl(false);
            break;
        case 11: // a click where the pointer is
            e[0].mouse_x = e[0].x + static_cast<int>(in.byte()) - 16;
            e[0].mouse_y = e[0].y + static_cast<int>(in.byte() % 64);
            send(&e[0], QVGUI_MSG_MOUSEDOWN, 1);
            break;
        case 12:
            send(&e[0], QVGUI_MSG_KEYDOWN, ALLEGRO_KEY_ENTER);
            break;
        case 13:
            send(&e[0], QVGUI_MSG_TIMER, 0);
            break;
        case 14:
            send(&e[0], QVGUI_MSG_WHEEL, static_cast<int8_t>(in.byte()));
            break;
        default: // the cursor set from outside, as a caller may
            e[0].d2 = static_cast<int8_t>(in.byte());
            break;
        }
        text_ends_inside();
        send(&e[0], QVGUI_MSG_DRAW, 0);
    }
    std::free(buffer);
    return 0;
}
