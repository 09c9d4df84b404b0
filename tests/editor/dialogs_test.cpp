// The editor's dialogs: their elements and geometry from the theme's font,
// centring, the tag fields' limits and cutting tags to the avatar's fields.
#include "tests/editor/dialog_fixture.h"

#include "editor/picture/avatar.h"
#include "editor/screen/input.h"
#include "qvf/qvf.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

namespace {

const uint64_t EXIT = QVGUI_D_EXIT;
const uint64_t DEFAULT = QVGUI_D_DEFAULT;
const uint64_t SETFOCUS = QVGUI_D_SETFOCUS;

TEST_F(DialogTest, MeasuresComeFromTheButtonThemesFont)
{
    APP_DIALOG_MEASURES m;
    ASSERT_TRUE(app_measure_dialogs(app, &m));
    EXPECT_EQ(m.lh, 16);
    EXPECT_EQ(m.tw, 150) << "25 characters of 6 pixels";
    EXPECT_EQ(m.aw, al_get_text_width(button.font, app->credit_line));
    EXPECT_GT(m.aw, 0);

    // Without a font there is nothing to measure, and no dialog is made.
    APP_STATE bare{};
    QVGUI_THEME fontless{};
    bare.box_theme = bare.listbox_theme = &box.theme;
    EXPECT_FALSE(app_build_dialogs(&bare)) << "no button theme";
    bare.button_theme = &fontless;
    EXPECT_FALSE(app_build_dialogs(&bare)) << "a button theme without a font";
    EXPECT_EQ(bare.unsaved_dialog, nullptr);
}

// Start-up only checks that the shipped themes are there; the first dialog
// asked for loads them and builds the three dialogs, once.
TEST(DialogPreparation, TheFirstDialogMakesThemesAndDialogsOnce)
{
    static const bool toolkit = (qvgui_init(), true); // once per program
    (void)toolkit;
    ASSERT_TRUE(app_dialog_themes_present()) << "the tests run beside the built data folder";
    APP_STATE app{};
    qvf_windows_text_to_utf8(APP_CREDIT_LINE, app.credit_line, sizeof app.credit_line);
    ASSERT_TRUE(app_prepare_dialogs(&app));
    ASSERT_TRUE(app.box_theme && app.button_theme && app.listbox_theme);
    ASSERT_TRUE(app.unsaved_dialog && app.about_dialog && app.tags_dialog);
    const APP_STATE first = app;
    ASSERT_TRUE(app_prepare_dialogs(&app));
    EXPECT_EQ(app.button_theme, first.button_theme) << "a second call makes nothing again";
    EXPECT_EQ(app.about_dialog, first.about_dialog);
    EXPECT_EQ(app.tags_dialog, first.tags_dialog);
    EXPECT_GT(app.about_dialog->count, 0);
    for (QVGUI_DIALOG *d : {app.unsaved_dialog, app.about_dialog, app.tags_dialog})
        qvgui_destroy_dialog(d);
    for (QVGUI_THEME *t : {app.box_theme, app.button_theme, app.listbox_theme})
        qvgui_destroy_theme(t);
}

// lh = 16 and tw = 150: a 166 x 72 box, buttons 50 wide at 8, 58 and 108,
// y = 32, before centring.
TEST_F(DialogTest, UnsavedChangesDialog)
{
    QVGUI_THEME *bx = &box.theme, *bt = &button.theme;
    const std::vector<DialogElement> expected = {
        {qvgui_box_proc, bx, 0, 0, 166, 72, 0, 0, "", nullptr},
        {qvgui_text_proc, bt, 8, 8, 150, 16, 0, 1, "You have unsaved changes.", nullptr},
        // Save is the default: Return answers it.
        {qvgui_push_button_proc, bt, 8, 32, 50, 32, EXIT | DEFAULT, 0, "Save", as_data(ui_proc_unsaved_save)},
        {qvgui_push_button_proc, bt, 58, 32, 50, 32, EXIT, 0, "Discard", as_data(ui_proc_unsaved_discard)},
        {qvgui_push_button_proc, bt, 108, 32, 50, 32, EXIT, 0, "Cancel", nullptr},
    };
    EXPECT_EQ(dialog_elements(app->unsaved_dialog), expected);
}

// With another font the sizes follow: tw = 200 gives buttons 66 wide.
TEST_F(DialogTest, UnsavedChangesDialogFollowsTheMeasures)
{
    QVGUI_DIALOG *d = app_create_unsaved_dialog(app, {20, 200, 0});
    ASSERT_NE(d, nullptr);
    const std::vector<DialogElement> got = dialog_elements(d);
    qvgui_destroy_dialog(d);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].w, 216);
    EXPECT_EQ(got[0].h, 76);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(got[2 + i].x, 8 + 66 * i);
        EXPECT_EQ(got[2 + i].y, 36);
        EXPECT_EQ(got[2 + i].w, 66);
    }
}

TEST_F(DialogTest, AboutDialogCentresOkayUnderTheTexts)
{
    QVGUI_THEME *bx = &box.theme, *bt = &button.theme;
    struct {
        int aw;
    } cases[] = {{300}, {301}, {48}};
    for (const auto &c : cases) {
        QVGUI_DIALOG *d = app_create_about_dialog(app, {16, 150, c.aw});
        ASSERT_NE(d, nullptr);
        const std::vector<DialogElement> expected = {
            {qvgui_box_proc, bx, 0, 0, c.aw + 16, 88, 0, 0, "", nullptr},
            {qvgui_text_proc, bt, 8, 8, c.aw, 16, 0, 1, "Pello Deluxe Avatar Editor v0.8", nullptr},
            {qvgui_text_proc, bt, 8, 24, c.aw, 16, 0, 1, app->credit_line, nullptr},
            {qvgui_push_button_proc, bt, c.aw / 2 - 24, 48, 64, 32, EXIT | DEFAULT, 0, "Okay", nullptr},
        };
        EXPECT_EQ(dialog_elements(d), expected) << "aw " << c.aw;
        EXPECT_EQ(d->elements[2].dp, app->credit_line) << "the credit line is shown from the state";
        const QVGUI_ELEMENT &okay = d->elements[3], &back = d->elements[0];
        EXPECT_EQ(okay.x + okay.w / 2, back.x + back.w / 2) << "aw " << c.aw;
        qvgui_destroy_dialog(d);
    }
    // The one built at start-up measures the credit line.
    EXPECT_EQ(app->about_dialog->elements[0].w, al_get_text_width(button.font, app->credit_line) + 16);
}

// The credit line is 8-bit text made UTF-8 at start-up: its copyright sign
// becomes two bytes.
TEST_F(DialogTest, CreditLineIsUtf8)
{
    const std::string line = app->credit_line;
    EXPECT_EQ(line.substr(0, 2), "\xC2\xA9");
    EXPECT_NE(line.find("Pello Deluxe"), std::string::npos);
    size_t high = 0;
    for (const char *p = APP_CREDIT_LINE; *p; p++)
        high += static_cast<unsigned char>(*p) >= 0x80;
    EXPECT_EQ(line.size(), strlen(APP_CREDIT_LINE) + high) << "each character above 127 takes two bytes";
}

// lh = 16: 320 x 216, Okay and Cancel at y = 176; each label lh + 8 above
// its field and each field lh + 16 above the next label.
TEST_F(DialogTest, TagsDialog)
{
    QVGUI_THEME *bx = &box.theme, *bt = &button.theme, *lb = &listbox.theme;
    const std::vector<DialogElement> expected = {
        {qvgui_box_proc, bx, 0, 0, 320, 216, 0, 0, "", nullptr},
        {qvgui_text_proc, bt, 8, 8, 304, 16, 0, 0, "Name", nullptr},
        // The name field has the keyboard when the dialog opens.
        {qvgui_edit_proc, lb, 8, 32, 304, 16, SETFOCUS, 256, "", nullptr},
        {qvgui_text_proc, bt, 8, 64, 304, 16, 0, 0, "Author", nullptr},
        {qvgui_edit_proc, lb, 8, 88, 304, 16, 0, 256, "", nullptr},
        {qvgui_text_proc, bt, 8, 120, 304, 16, 0, 0, "Comment", nullptr},
        {qvgui_edit_proc, lb, 8, 144, 304, 16, 0, 1024, "", nullptr},
        {qvgui_push_button_proc, bt, 8, 176, 148, 32, EXIT | DEFAULT, 0, "Okay", as_data(ui_proc_tags_okay)},
        {qvgui_push_button_proc, bt, 164, 176, 148, 32, EXIT, 0, "Cancel", as_data(ui_proc_tags_cancel)},
    };
    EXPECT_EQ(dialog_elements(app->tags_dialog), expected);
    // The fields edit the state's buffers in place, and know their size.
    const QVGUI_ELEMENT *e = app->tags_dialog->elements;
    EXPECT_EQ(e[2].dp, app->tag_name);
    EXPECT_EQ(e[4].dp, app->tag_author);
    EXPECT_EQ(e[6].dp, app->tag_comment);
    for (int i : {2, 4, 6})
        EXPECT_EQ(e[i].aux1, 1024) << i;
}

// Centred on the display: the whole dialog moves, keeping its layout.
TEST_F(DialogTest, CentringMovesEveryElement)
{
    app_center_dialogs(app, 816, 848);
    const QVGUI_ELEMENT *u = app->unsaved_dialog->elements;
    EXPECT_EQ(u[0].x, (816 - 166) / 2);
    EXPECT_EQ(u[0].y, (848 - 72) / 2);
    EXPECT_EQ(u[3].x - u[0].x, 58);
    EXPECT_EQ(u[3].y - u[0].y, 32);
    const QVGUI_ELEMENT *t = app->tags_dialog->elements;
    EXPECT_EQ(t[0].x, (816 - 320) / 2);
    EXPECT_EQ(t[0].y, (848 - 216) / 2);
    EXPECT_EQ(t[8].y - t[0].y, 176);
    const QVGUI_ELEMENT *a = app->about_dialog->elements;
    EXPECT_EQ(a[0].x + a[0].w / 2, 816 / 2);
    EXPECT_EQ(a[0].y, (848 - 88) / 2);

    app_center_dialogs(app, 400, 300);
    EXPECT_EQ(u[0].x, (400 - 166) / 2);
    EXPECT_EQ(t[0].y, (300 - 216) / 2);
    EXPECT_EQ(t[7].x - t[0].x, 8);
}

// The window is resized while the tags dialog is open: the editor's event
// handler centres all three dialogs on the new size, the open one included.
TEST_F(DialogTest, ResizingTheWindowKeepsTheDialogsCentred)
{
    struct Saved {
        ALLEGRO_DISPLAY *display = qvf_display;
        int w = qvf_display_width, h = qvf_display_height, ox = qvf_display_offset_x, oy = qvf_display_offset_y;
        float sx = qvf_display_scale_x, sy = qvf_display_scale_y, mx = qvf_mouse_scale_x, my = qvf_mouse_scale_y;
        int vw = qvf_virtual_display_width, vh = qvf_virtual_display_height;
    } saved;
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_NEW_DISPLAY_PARAMETERS | ALLEGRO_STATE_NEW_BITMAP_PARAMETERS |
                               ALLEGRO_STATE_DISPLAY | ALLEGRO_STATE_TARGET_BITMAP);
    al_set_new_display_flags(ALLEGRO_RESIZABLE);
    ALLEGRO_DISPLAY *display = al_create_display(816, 848);
    ASSERT_NE(display, nullptr) << "the tests run under an X server";
    qvf_display = display;
    qvf_virtual_display_width = APP_VIRTUAL_WIDTH;
    qvf_virtual_display_height = APP_VIRTUAL_HEIGHT;
    app_center_dialogs(app, 816, 848); // as start-up does
    show(app->tags_dialog, app);
    const QVGUI_ELEMENT *shown_elements = top_player()->dialog;

    EXPECT_TRUE(al_resize_display(display, 600, 500));
    const int w = al_get_display_width(display), h = al_get_display_height(display);
    EXPECT_EQ(w, 600);
    EXPECT_EQ(h, 500);
    ALLEGRO_EVENT event;
    memset(&event, 0, sizeof event);
    event.type = ALLEGRO_EVENT_DISPLAY_RESIZE;
    event.display.source = display;
    event.display.width = w;
    event.display.height = h;
    app_event_handler(&event, app);

    EXPECT_EQ(shown(), app->tags_dialog) << "still open";
    EXPECT_EQ(shown_elements[0].x, (w - 320) / 2);
    EXPECT_EQ(shown_elements[0].y, (h - 216) / 2);
    EXPECT_EQ(shown_elements[8].x - shown_elements[0].x, 164) << "the layout is kept";
    EXPECT_EQ(shown_elements[8].y - shown_elements[0].y, 176);
    const QVGUI_ELEMENT &u = app->unsaved_dialog->elements[0], &a = app->about_dialog->elements[0];
    EXPECT_EQ(u.x, (w - 166) / 2);
    EXPECT_EQ(u.y, (h - 72) / 2);
    EXPECT_EQ(a.y, (h - 88) / 2);

    close_all_dialogs();
    al_destroy_display(display);
    al_restore_state(&state);
    qvf_display = saved.display;
    qvf_display_width = saved.w;
    qvf_display_height = saved.h;
    qvf_display_offset_x = saved.ox;
    qvf_display_offset_y = saved.oy;
    qvf_display_scale_x = saved.sx;
    qvf_display_scale_y = saved.sy;
    qvf_mouse_scale_x = saved.mx;
    qvf_mouse_scale_y = saved.my;
    qvf_virtual_display_width = saved.vw;
    qvf_virtual_display_height = saved.vh;
}

TEST(CopyTag, CutsOnACharacterBoundary)
{
    struct Case {
        const char *text;
        size_t size;
        const char *kept;
    } cases[] = {
        {"Bob", 8, "Bob"},
        {"Bobby", 4, "Bob"},
        {"", 4, ""},
        {"ab\xC3\xA9", 4, "ab"},                   // é would need bytes 2 and 3; only 3 fit
        {"ab\xC3\xA9", 5, "ab\xC3\xA9"},           // fits exactly
        {"a\xF0\x9F\x98\x80z", 5, "a"},            // a four-byte character is not cut
        {"a\xF0\x9F\x98\x80z", 6, "a\xF0\x9F\x98\x80"},
        {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"}, // the second euro sign does not fit
        {"\x80\x80\x80", 2, ""},                   // stray continuation bytes are dropped, not split
    };
    for (const Case &c : cases) {
        char field[16];
        memset(field, 'X', sizeof field);
        app_copy_tag(field, c.size, c.text);
        EXPECT_STREQ(field, c.kept) << c.text << " into " << c.size;
        EXPECT_EQ(field[c.size], 'X') << "nothing written past the field";
    }
    char field[4] = "abc";
    app_copy_tag(field, sizeof field, nullptr);
    EXPECT_STREQ(field, "");
}

// The fields take 256, 256 and 1024 characters, but never more bytes than
// their 1024-byte buffers hold: 256 four-byte characters would need 1025.
TEST_F(DialogTest, FieldsStopAtTheirLimitsAndBuffers)
{
    struct Case {
        int field;   // element index
        char32_t c;  // typed 1100 times
        int kept;    // characters in the field afterwards
    } cases[] = {
        {2, U'a', 256},
        {2, U'\u00e9', 256},       // 512 bytes
        {4, U'\U0001F600', 255},   // 1020 bytes; one more would overrun
        {6, U'a', 1023},           // 1023 bytes and the terminator
        {6, U'\u20ac', 341},       // three bytes each
    };
    for (const Case &c : cases) {
        // The other buffers hold a mark where an overrun of the one before
        // would put its terminator.
        for (char *b : {app->tag_name, app->tag_author, app->tag_comment})
            strcpy(b, "Q");
        app->unsaved_action = 0x5a5a5a5a;
        char *buffer = static_cast<char *>(app->tags_dialog->elements[c.field].dp);
        buffer[0] = '\0';
        show(app->tags_dialog, app);
        click(app->tags_dialog, c.field);
        type(std::u32string(1100, c.c));
        EXPECT_EQ(ustrlen(buffer), c.kept) << "field " << c.field;
        EXPECT_LE(strlen(buffer), 1023u);
        EXPECT_EQ(app->unsaved_action, 0x5a5a5a5a) << "the field after the last buffer is untouched";
        for (char *other : {app->tag_name, app->tag_author, app->tag_comment})
            if (other != buffer) {
                EXPECT_STREQ(other, "Q") << "field " << c.field << ": typing stays in its buffer";
            }
        close_all_dialogs();
    }
}

} // namespace
