// Text entry: typing up to the limit, the editing keys, word moves, Enter,
// placing the cursor with the pointer, the digits-only entry, the scrolling
// window, the caret, and the multi-line box with its word-wrapped layout.
#include "element_canvas.h"
#include "player_driver.h"
#include "qvgui/wrapped_text.h"

#include <allegro5/allegro_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

const TestRGBA BLACK = {0, 0, 0, 255};

class EditTest : public PlayerFixture {
protected:
    QVGUI_DIALOG *dialog = nullptr;
    char text[64] = "";

    void SetUp() override
    {
        PlayerFixture::SetUp();
        dialog = new_dialog();
    }

    // A field at (10, 10), 200 x 12, holding initial, focused when shown.
    QVGUI_ELEMENT *add_field(const char *initial, int limit, uint64_t flags = 0,
                             QVGUI_ELEMENT_PROC proc = qvgui_edit_proc)
    {
        std::strcpy(text, initial);
        return qvgui_dialog_add_element(dialog, nullptr, proc, 10, 10, 200, 12, 0, flags | QVGUI_D_SETFOCUS, limit,
                                        0, text, nullptr, nullptr);
    }

    QVGUI_DIALOG_PLAYER *show()
    {
        EXPECT_TRUE(qvgui_show_dialog(dialog, queue, 0, nullptr));
        input.attach(top_player());
        return top_player();
    }

    void press(int keycode, int unichar = 0)
    {
        input.press_key(keycode, unichar);
        qvgui_logic();
    }

    void ctrl_press(int keycode)
    {
        input.key_down(ALLEGRO_KEY_LCTRL);
        input.key_down(keycode);
        input.key_char(keycode, 0, ALLEGRO_KEYMOD_CTRL);
        input.key_up(keycode);
        input.key_up(ALLEGRO_KEY_LCTRL);
        qvgui_logic();
    }
};

} // namespace

TEST_F(EditTest, TypingStopsAtTheLimit)
{
    QVGUI_ELEMENT *field = add_field("abc", 3);
    show();
    input.type("d");
    qvgui_logic();
    EXPECT_STREQ("abc", text);
    EXPECT_EQ(3, field->d2);
    EXPECT_EQ(QVGUI_D_USED_CHAR, qvgui_object_message(field, QVGUI_MSG_CHAR, 'e')) << "swallowed";
    EXPECT_STREQ("abc", text);
}

TEST_F(EditTest, TypingInTheMiddleInserts)
{
    QVGUI_ELEMENT *field = add_field("ac", 10);
    show();
    EXPECT_EQ(2, field->d2) << "the cursor starts at the end";
    press(ALLEGRO_KEY_LEFT);
    EXPECT_EQ(1, field->d2);
    input.type("b");
    qvgui_logic();
    EXPECT_STREQ("abc", text);
    EXPECT_EQ(2, field->d2);
    // Characters below 32 are not typed.
    EXPECT_EQ(0, qvgui_object_message(field, QVGUI_MSG_CHAR, 7));
    EXPECT_STREQ("abc", text);
}

TEST_F(EditTest, TypingKeepsToTheBufferSizeWhenItIsGiven)
{
    QVGUI_ELEMENT *field = add_field("ab", 10);
    field->aux1 = 5; // "ab" + 2 bytes + terminator fills it
    show();
    EXPECT_EQ(QVGUI_D_USED_CHAR, qvgui_object_message(field, QVGUI_MSG_CHAR, 0xE9)); // two bytes
    EXPECT_STREQ("ab\xC3\xA9", text);
    EXPECT_EQ(QVGUI_D_USED_CHAR, qvgui_object_message(field, QVGUI_MSG_CHAR, 'x'));
    EXPECT_STREQ("ab\xC3\xA9", text) << "no room for one more byte";
}

TEST_F(EditTest, BackspaceAndDeleteAtTheEndsChangeNothingAndDeleteRemovesOneCharacter)
{
    QVGUI_ELEMENT *field = add_field("abcd", 10);
    show();
    field->d2 = 0;
    EXPECT_EQ(QVGUI_D_USED_CHAR, qvgui_object_message(field, QVGUI_MSG_KEYDOWN, ALLEGRO_KEY_BACKSPACE));
    EXPECT_STREQ("abcd", text);
    field->d2 = 4;
    EXPECT_EQ(QVGUI_D_USED_CHAR, qvgui_object_message(field, QVGUI_MSG_KEYDOWN, ALLEGRO_KEY_DELETE));
    EXPECT_STREQ("abcd", text);

    // One Delete press, with the character 127 Allegro sends after it.
    field->d2 = 1;
    press(ALLEGRO_KEY_DELETE, 127);
    EXPECT_STREQ("acd", text);
    EXPECT_EQ(1, field->d2);
    press(ALLEGRO_KEY_BACKSPACE, 8);
    EXPECT_STREQ("cd", text);
    EXPECT_EQ(0, field->d2);
    // A held Delete removes one character per repeat.
    input.key_down(ALLEGRO_KEY_DELETE);
    input.key_char(ALLEGRO_KEY_DELETE, 127);
    input.key_char(ALLEGRO_KEY_DELETE, 127, 0, true);
    input.key_up(ALLEGRO_KEY_DELETE);
    qvgui_logic();
    EXPECT_STREQ("", text);
}

TEST_F(EditTest, CtrlArrowsMoveByWords)
{
    QVGUI_ELEMENT *field = add_field("one two  three", 20);
    show();
    std::vector<int> left;
    for (int i = 0; i < 3; i++) {
        ctrl_press(ALLEGRO_KEY_LEFT);
        left.push_back(field->d2);
    }
    EXPECT_EQ((std::vector<int>{9, 4, 0}), left);
    std::vector<int> right;
    for (int i = 0; i < 3; i++) {
        ctrl_press(ALLEGRO_KEY_RIGHT);
        right.push_back(field->d2);
    }
    EXPECT_EQ((std::vector<int>{3, 7, 14}), right);
    // Without Ctrl, one character at a time; Home and End.
    press(ALLEGRO_KEY_LEFT);
    EXPECT_EQ(13, field->d2);
    press(ALLEGRO_KEY_HOME);
    EXPECT_EQ(0, field->d2);
    press(ALLEGRO_KEY_END);
    EXPECT_EQ(14, field->d2);
}

TEST_F(EditTest, EnterClosesOnlyWithExit)
{
    for (bool exits : {false, true}) {
        dialog->count = 0;
        QVGUI_ELEMENT *field = add_field("x", 10, exits ? QVGUI_D_EXIT : 0);
        show();
        EXPECT_EQ(exits ? QVGUI_D_CLOSE : 0, qvgui_object_message(field, QVGUI_MSG_KEYDOWN, ALLEGRO_KEY_ENTER));
        press(ALLEGRO_KEY_ENTER, 13);
        EXPECT_EQ(exits ? 0 : 1, qvgui_get_active_dialogs());
        bool closed = false;
        ALLEGRO_EVENT e;
        while (al_get_next_event(queue, &e)) {
            if (e.type == QVGUI_EVENT_CLOSE) {
                closed = true;
                EXPECT_EQ(0, e.user.data1);
            }
            release_event(&e);
        }
        EXPECT_EQ(exits, closed);
        close_all_dialogs();
    }
}

TEST_F(EditTest, AClickPlacesTheCursorBeforeTheCharacterUnderThePointer)
{
    QVGUI_ELEMENT *field = add_field("hello", 10);
    show();
    struct Case {
        int x, cursor;
    } cases[] = {{15, 0}, {14 + 16 + 1, 2}, {14 + 39, 4}, {190, 5}};
    for (const Case &c : cases) {
        input.click_at(c.x, 15);
        qvgui_logic();
        EXPECT_EQ(c.cursor, field->d2) << "click at " << c.x;
    }
}

TEST_F(EditTest, TheIntegerEntryTakesDigitsAndShowsZeroWhenEmpty)
{
    QVGUI_ELEMENT *field = add_field("", 5, 0, qvgui_edit_integer_proc);
    show();
    input.type("a");
    input.press_key(ALLEGRO_KEY_4, '4');
    input.press_key(ALLEGRO_KEY_2, '2');
    qvgui_logic();
    EXPECT_STREQ("42", text);
    text[0] = '\0';
    field->flags &= ~static_cast<uint64_t>(QVGUI_D_GOTFOCUS);
    ElementCanvas canvas(220, 30);
    canvas.draw(field);
    InkBox zero = find_ink(canvas.bitmap, BLACK, 13, 11, 22, 21);
    EXPECT_FALSE(zero.empty()) << "a 0 in the first character's place";
    EXPECT_EQ(text, field->dp);
    LoneElement plain(qvgui_edit_proc, 10, 10, 200, 12);
    plain->dp = text;
    canvas.clear();
    canvas.draw(plain.get());
    EXPECT_TRUE(find_ink(canvas.bitmap, BLACK, 13, 11, 22, 21).empty()) << "the plain entry shows nothing";
}

// Draws an unfocused 40-wide entry showing text with the cursor at cursor.
static std::vector<TestRGBA> entry_pixels(const char *text, int cursor)
{
    char buffer[32];
    std::strcpy(buffer, text);
    LoneElement field(qvgui_edit_proc, 0, 0, 40, 12);
    field->dp = buffer;
    field->d1 = 30;
    field->d2 = cursor;
    ElementCanvas canvas(40, 12);
    canvas.draw(field.get());
    std::vector<TestRGBA> pixels;
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 40; x++)
            pixels.push_back(canvas.at(x, y));
    return pixels;
}

TEST(EditWindow, TheCursorsCharacterStaysVisibleWhenTheTextScrolls)
{
    // 40 wide: four 8-pixel characters fit.
    EXPECT_EQ(entry_pixels("hij", 3), entry_pixels("abcdefghij", 10)) << "at the end, room for the caret";
    EXPECT_EQ(entry_pixels("ghij", 3), entry_pixels("abcdefghij", 9)) << "the cursor's j is drawn";
    EXPECT_EQ(entry_pixels("abcd", 0), entry_pixels("abcdefghij", 0));
    EXPECT_NE(entry_pixels("abcd", 0), entry_pixels("bcde", 0));
}

TEST(EditCaret, BlinksWithTheTimerAndOnlyWithTheFocus)
{
    char buffer[8] = "ab";
    LoneElement field(qvgui_edit_proc, 10, 10, 100, 12);
    field->dp = buffer;
    field->d1 = 5;
    field->d2 = 0;
    ElementCanvas canvas(120, 30);
    auto caret_shown = [&] {
        canvas.clear();
        canvas.draw(field.get());
        // The caret stands 3 pixels in, left of the first character.
        return !find_ink(canvas.bitmap, BLACK, 13, 11, 14, 21).empty();
    };
    field->flags |= QVGUI_D_GOTFOCUS;
    EXPECT_TRUE(caret_shown());
    EXPECT_EQ(QVGUI_D_REDRAW, qvgui_object_message(field.get(), QVGUI_MSG_TIMER, 1));
    EXPECT_FALSE(caret_shown()) << "odd tick";
    qvgui_object_message(field.get(), QVGUI_MSG_TIMER, 2);
    EXPECT_TRUE(caret_shown());
    field->flags &= ~static_cast<uint64_t>(QVGUI_D_GOTFOCUS);
    EXPECT_FALSE(caret_shown()) << "no focus";
}

// While typing the caret shows at once, whatever the blink's phase: a key
// (here Home, which also puts it at the start) or a typed character.
TEST(EditCaret, ShowsAtOnceWhileTyping)
{
    char buffer[8] = "ab";
    LoneElement field(qvgui_edit_proc, 10, 10, 100, 12);
    field->dp = buffer;
    field->d1 = 5;
    field->d2 = 0;
    field->flags |= QVGUI_D_GOTFOCUS;
    ElementCanvas canvas(120, 30);
    auto caret_at_start = [&] {
        canvas.clear();
        canvas.draw(field.get());
        return !find_ink(canvas.bitmap, BLACK, 13, 11, 14, 21).empty();
    };
    qvgui_object_message(field.get(), QVGUI_MSG_TIMER, 1);
    ASSERT_FALSE(caret_at_start()) << "hidden in the blink";
    qvgui_object_message(field.get(), QVGUI_MSG_KEYDOWN, ALLEGRO_KEY_HOME);
    EXPECT_TRUE(caret_at_start()) << "a key shows it";

    qvgui_object_message(field.get(), QVGUI_MSG_TIMER, 2);
    ASSERT_FALSE(caret_at_start());
    qvgui_object_message(field.get(), QVGUI_MSG_CHAR, 'x');
    qvgui_object_message(field.get(), QVGUI_MSG_KEYDOWN, ALLEGRO_KEY_HOME);
    qvgui_object_message(field.get(), QVGUI_MSG_TIMER, 3);
    qvgui_object_message(field.get(), QVGUI_MSG_CHAR, 'y');
    EXPECT_STREQ(buffer, "yxab");
    field->d2 = 0;
    EXPECT_TRUE(caret_at_start()) << "a typed character shows it";
}

TEST_F(EditTest, TheMultiLineBoxTakesLineFeedsAndClicksGoToTheEnd)
{
    QVGUI_ELEMENT *box = add_field("ab", 10, 0, qvgui_editbox_proc);
    box->h = 60;
    show();
    EXPECT_EQ(2, box->d2);
    press(ALLEGRO_KEY_LEFT);
    press(ALLEGRO_KEY_ENTER, 13);
    EXPECT_STREQ("a\nb", text);
    EXPECT_EQ(2, box->d2);
    EXPECT_EQ(1, qvgui_get_active_dialogs());
    press(ALLEGRO_KEY_HOME);
    input.click_at(20, 20);
    qvgui_logic();
    EXPECT_EQ(3, box->d2) << "a click puts the cursor at the end";
    input.type("c");
    qvgui_logic();
    EXPECT_STREQ("a\nbc", text);

    // The second line is drawn one line below the first.
    box->flags &= ~static_cast<uint64_t>(QVGUI_D_GOTFOCUS);
    ElementCanvas canvas(220, 80);
    canvas.draw(box);
    EXPECT_FALSE(find_ink(canvas.bitmap, BLACK, 14, 11, 22, 18).empty());
    EXPECT_FALSE(find_ink(canvas.bitmap, BLACK, 14, 19, 30, 26).empty());
    EXPECT_TRUE(find_ink(canvas.bitmap, BLACK, 22, 11, 40, 17).empty());
}

TEST(WrappedText, WordsWrapAndTheCaretFindsEveryCharacter)
{
    ALLEGRO_FONT *font = al_create_builtin_font();
    ASSERT_NE(nullptr, font);
    // Limit 40: "aaa" fits, " bbb" would reach it.
    EXPECT_EQ(24, qvgui_wrapped_text_height(font, 40, "aaa bbb ccc"));
    struct Case {
        const char *text;
        int index, x, y;
    } cases[] = {
        {"aaa bbb ccc", 0, 0, 0},
        {"aaa bbb ccc", 3, 24, 0}, // a space dropped at the wrap stays on the line it ended
        {"aaa bbb ccc", 4, 0, 8},
        {"aaa bbb ccc", 6, 16, 8},
        {"aaa bbb ccc", 11, 24, 16}, // the end of the text
        {"ab\ncd", 2, 16, 0},        // before the line feed
        {"ab\ncd", 3, 0, 8},         // after it
        {"a b", 1, 8, 0},            // a short word stays on the line
        {"a b", 2, 16, 0},
    };
    for (const Case &c : cases) {
        int x = -1, y = -1;
        ASSERT_TRUE(qvgui_wrapped_text_caret(font, 40, c.text, c.index, &x, &y)) << c.text << " " << c.index;
        EXPECT_EQ(c.x, x) << c.text << " at " << c.index;
        EXPECT_EQ(c.y, y) << c.text << " at " << c.index;
    }
    EXPECT_FALSE(qvgui_wrapped_text_caret(font, 40, "ab", 3, nullptr, nullptr));
    // A word longer than the line stays on the first line.
    EXPECT_EQ(8, qvgui_wrapped_text_height(font, 40, "abcdefghij"));
    al_destroy_font(font);
}

namespace {

// A text buffer of a stated size followed by guard bytes: an entry that
// writes outside the stated size changes a guard byte.
struct GuardedBuffer {
    static const int GUARD = 32;
    std::vector<char> bytes;
    int size;

    GuardedBuffer(const std::string &initial, int stated) : bytes(static_cast<size_t>(stated + GUARD), '#'), size(stated)
    {
        const size_t n = std::min(initial.size(), static_cast<size_t>(stated));
        std::memcpy(bytes.data(), initial.data(), n);
        if (n < static_cast<size_t>(stated))
            bytes[n] = '\0';
    }
    char *text() { return bytes.data(); }
    bool guards_intact() const
    {
        for (size_t i = static_cast<size_t>(size); i < bytes.size(); i++)
            if (bytes[i] != '#')
                return false;
        return true;
    }
    bool ends_inside() const { return std::memchr(bytes.data(), 0, static_cast<size_t>(size)) != nullptr; }
};

} // namespace

// Whatever bytes a buffer starts with, typing, deleting and moving never
// write outside it: the single-line entry with its byte limit in aux1 or in
// dp_size, and the multi-line box with dp_size.
TEST(EditBuffer, TypingNeverWritesOutsideTheBufferWhateverItStartsWith)
{
    const std::string starts[] = {
        std::string("\x80", 1),               // reads as a terminator on the old rule
        std::string("\x80" "abc"),
        std::string("\xC0\x80" "xyz"),        // the long form of 0
        std::string("ab\xC3"),                // a sequence cut by the terminator
        std::string("word \xFF"),
        std::string("\xFF\x80\x80\x80"),
        std::string("ab\0\x80\x80\x80", 6),   // a zero byte in the middle
        std::string(40, '\x80'),              // no zero byte inside the buffer
        std::string("a\xF4\x90\x80\x80" "b"),  // U+110000, past Unicode
    };
    // U+110000 is not typed (nor drawn as itself: Allegro would not come back).
    const int typed[] = {'a', 0xE9, 0x20AC, 0x10348, ' ', 0x110000};
    struct Kind {
        const char *name;
        QVGUI_ELEMENT_PROC proc;
        bool in_aux1;
    } kinds[] = {{"entry, aux1", qvgui_edit_proc, true},
                 {"entry, dp_size", qvgui_edit_proc, false},
                 {"multi-line box", qvgui_editbox_proc, false}};
    for (const Kind &kind : kinds) {
        for (const std::string &start : starts) {
            SCOPED_TRACE(std::string(kind.name) + ", starting with " + std::to_string(start.size()) + " bytes");
            GuardedBuffer buffer(start, 24);
            LoneElement field(kind.proc, 10, 10, 100, 40);
            field->dp = buffer.text();
            field->d1 = 300;
            (kind.in_aux1 ? field->aux1 : field->dp_size) = buffer.size;
            qvgui_object_message(field.get(), QVGUI_MSG_START, 0);
            ElementCanvas canvas(120, 60);
            for (int i = 0; i < 300; i++) {
                qvgui_object_message(field.get(), QVGUI_MSG_CHAR, typed[i % 6]);
                canvas.draw(field.get());
                if (i % 37 == 0)
                    qvgui_object_message(field.get(), QVGUI_MSG_KEYDOWN, ALLEGRO_KEY_HOME);
                if (i % 53 == 0)
                    qvgui_object_message(field.get(), QVGUI_MSG_KEYDOWN, ALLEGRO_KEY_DELETE);
                if (i % 41 == 0)
                    qvgui_object_message(field.get(), QVGUI_MSG_KEYDOWN, ALLEGRO_KEY_ENTER);
                ASSERT_TRUE(buffer.guards_intact()) << "after " << i + 1 << " characters";
                ASSERT_TRUE(buffer.ends_inside());
            }
            EXPECT_LE(ustrsizez(buffer.text()), buffer.size);
            EXPECT_GE(ustrsizez(buffer.text()), buffer.size - 3) << "typing filled the buffer";
        }
    }
}

TEST(EditBuffer, TheMultiLineBoxKeepsLineFeedsWithinItsSize)
{
    GuardedBuffer buffer("abc", 5);
    LoneElement box(qvgui_editbox_proc, 10, 10, 100, 40);
    box->dp = buffer.text();
    box->d1 = 100;
    box->dp_size = buffer.size;
    qvgui_object_message(box.get(), QVGUI_MSG_START, 0);
    qvgui_object_message(box.get(), QVGUI_MSG_KEYDOWN, ALLEGRO_KEY_ENTER);
    EXPECT_STREQ("abc\n", buffer.text());
    qvgui_object_message(box.get(), QVGUI_MSG_KEYDOWN, ALLEGRO_KEY_ENTER);
    EXPECT_STREQ("abc\n", buffer.text()) << "no room left";
    EXPECT_TRUE(buffer.guards_intact());
}

// The layout reads the text as the text layer does and never past its
// terminator, even when the last character's lead byte announces more.
TEST(WrappedText, TheLayoutEndsAtTheTerminatorOfACutSequence)
{
    ALLEGRO_FONT *font = al_create_builtin_font();
    ASSERT_NE(nullptr, font);
    struct Case {
        std::string buffer; // the text, its terminator, then bytes past it
        int length;
    } cases[] = {
        {std::string("ab\xC3\0XYZ W", 9), 3},
        {std::string("word \xFF\0" "abcdefg", 14), 6},
        {std::string("\xF0\x9F\0" "zzzz", 7), 1},
        {std::string("\x80\x80" "a\0" "bc", 6), 3},
    };
    for (const Case &c : cases) {
        std::vector<char> heap(c.buffer.begin(), c.buffer.end());
        const char *text = heap.data();
        SCOPED_TRACE(c.length);
        EXPECT_EQ(c.length, ustrlen(text));
        int x = -1, y = -1;
        EXPECT_TRUE(qvgui_wrapped_text_caret(font, 400, text, c.length, &x, &y));
        EXPECT_EQ(8 * c.length, x) << "the end stands after every character";
        EXPECT_FALSE(qvgui_wrapped_text_caret(font, 400, text, c.length + 1, nullptr, nullptr))
            << "nothing past the terminator is laid out";
        // Narrow enough to put every word on a line of its own.
        EXPECT_EQ(8, qvgui_wrapped_text_height(font, 8, text) / (c.length > 5 ? 2 : 1));
    }
    al_destroy_font(font);
}

// A long word is laid out as one run: every prefix width, and so every
// caret place, is what measuring the prefix as a whole string gives, with
// the builtin font and with a TrueType font that kerns.
TEST(WrappedText, CaretPlacesMatchTheWidthOfEachPrefix)
{
    ALLEGRO_FONT *fonts[] = {al_create_builtin_font(),
                             al_load_ttf_font((test_data_dir() + "/Signpgsc.ttf").c_str(), 24, 0)};
    const std::string word = "Wavy AVATAR tiles, kerned: To Ty Yo \xC3\xA9\xE2\x82\xAC!";
    for (ALLEGRO_FONT *font : fonts) {
        ASSERT_NE(nullptr, font);
        int index = 0;
        for (const char *p = word.c_str();; index++) {
            int x = -1, y = -1;
            ASSERT_TRUE(qvgui_wrapped_text_caret(font, 100000, word.c_str(), index, &x, &y));
            const std::string prefix(word.c_str(), static_cast<size_t>(p - word.c_str()));
            EXPECT_EQ(al_get_text_width(font, prefix.c_str()), x) << index;
            EXPECT_EQ(0, y);
            if (!*p)
                break;
            ugetxc(&p);
        }
        al_destroy_font(font);
    }
}

// Only what shows of a long word is drawn, and it is drawn where drawing
// the whole word would put it: with the word starting left of the target,
// and under a transform that scales and moves the drawing.
TEST(WrappedText, ALongWordDrawsTheSameAsDrawnWhole)
{
    ALLEGRO_FONT *font = al_create_builtin_font();
    ASSERT_NE(nullptr, font);
    std::string word;
    for (int i = 0; i < 400; i++)
        word += static_cast<char>('a' + i % 26);
    const ALLEGRO_COLOR ink = al_map_rgb(255, 255, 255);
    auto pixels = [&](const ALLEGRO_TRANSFORM &t, bool whole) {
        ALLEGRO_BITMAP *target = al_create_bitmap(90, 30);
        ALLEGRO_STATE state;
        al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP | ALLEGRO_STATE_TRANSFORM);
        al_set_target_bitmap(target);
        al_clear_to_color(al_map_rgba(0, 0, 0, 0));
        al_use_transform(&t);
        if (whole)
            al_draw_text(font, ink, -1203, 3, 0, word.c_str());
        else
            qvgui_draw_wrapped_text(font, ink, -1203, 3, 50, word.c_str());
        std::vector<unsigned> out;
        for (int y = 0; y < 30; y++)
            for (int x = 0; x < 90; x++) {
                unsigned char r, g, b, a;
                al_unmap_rgba(al_get_pixel(target, x, y), &r, &g, &b, &a);
                out.push_back(static_cast<unsigned>(r) << 24 | static_cast<unsigned>(g) << 16 | b << 8 | a);
            }
        al_restore_state(&state);
        al_destroy_bitmap(target);
        return out;
    };
    ALLEGRO_TRANSFORM plain, scaled;
    al_identity_transform(&plain);
    al_identity_transform(&scaled);
    al_scale_transform(&scaled, 2, 2);
    al_translate_transform(&scaled, 1700, 0);
    for (const ALLEGRO_TRANSFORM *t : {&plain, &scaled}) {
        const std::vector<unsigned> drawn = pixels(*t, false);
        EXPECT_NE(std::count(drawn.begin(), drawn.end(), 0u), static_cast<long>(drawn.size())) << "something shows";
        EXPECT_EQ(pixels(*t, true), drawn);
    }
    al_destroy_font(font);
}
