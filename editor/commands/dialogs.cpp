// The unsaved-changes question, the about box and the tags editor: built once,
// when the first of them is asked for, from the toolkit's elements, shown by
// the commands.
#include "editor/commands/dialogs.h"

#include "editor/app_state.h"
#include "editor/commands/color_dialog.h"
#include "editor/commands/file_commands.h"
#include "editor/picture/avatar.h"
#include "editor/picture/undo.h"
#include "qvf/menu.h"
#include "qvf/qvf.h"
#include "qvgui/qvgui.h"

#include <string.h>

#include <initializer_list>

namespace {

// The three theme files, named relative to the working directory; app_dialog_themes_present checks
// these same names, and app_prepare_dialogs loads each one with flags 0.
const char *const box_theme_file = "data/box_theme.ini";
const char *const button_theme_file = "data/button_theme.ini";
const char *const listbox_theme_file = "data/listbox_theme.ini";

// Each dialog is shown with the APP_STATE as its user data, so every button procedure gets the
// state back through this cast.
APP_STATE *state(void *data)
{
    return static_cast<APP_STATE *>(data);
}

// A push button's procedure goes into the element's untyped pointer argument, so the callback is
// cast to void * here.
void *button_proc(QVGUI_PUSH_BUTTON_CALLBACK proc)
{
    return reinterpret_cast<void *>(proc);
}

// The label of an element; the toolkit never writes through it.
void *text(const char *label)
{
    return const_cast<char *>(label);
}

// A text field editing `buffer` in place: at most `characters` characters,
// and never more bytes than the buffer holds with its terminator (a
// character of several bytes that would not fit is not typed).
void add_tag_field(QVGUI_DIALOG *dialog, QVGUI_THEME *theme, int y, int lh, int characters, char *buffer,
                   size_t size, int flags = 0)
{
    // At 304 pixels wide, the field leaves an 8-pixel margin on each side of the 320-wide tags
    // box. The character limit goes in as an argument and the buffer is the text the field edits.
    QVGUI_ELEMENT *field = qvgui_dialog_add_element(dialog, theme, qvgui_edit_proc, 8, y, 304, lh, 0, flags,
                                                    characters, 0, buffer, nullptr, nullptr);
    // aux1 carries the buffer's byte size alongside the character limit. For example, the comment
    // field allows 1024 characters but never more bytes than sizeof tag_comment.
    if (field)
        field->aux1 = static_cast<int>(size);
}

} // namespace

bool app_measure_dialogs(const APP_STATE *app, APP_DIALOG_MEASURES *measures)
{
    // The normal state's first font. Without a button theme or that font nothing is measured, and
    // app_build_dialogs stops before making any dialog.
    const ALLEGRO_FONT *font =
        app->button_theme ? app->button_theme->state[QVGUI_THEME_STATE_NORMAL].font[0] : nullptr;
    if (!font)
        return false;
    measures->lh = al_get_font_line_height(font);
    measures->tw = al_get_text_width(font, APP_UNSAVED_QUESTION);
    // This is the UTF-8 credit_line made at start-up, not the Latin-1 APP_CREDIT_LINE macro.
    measures->aw = al_get_text_width(font, app->credit_line);
    return true;
}

QVGUI_DIALOG *app_create_unsaved_dialog(APP_STATE *app, const APP_DIALOG_MEASURES &m)
{
    QVGUI_DIALOG *dialog = qvgui_create_dialog();
    if (!dialog)
        return nullptr;
    // Each button is a third of the question's width, so the three fill the width tw from x = 8.
    // With tw = 300, b is 100 and the buttons start at 8, 108 and 208. The height lh + 56 puts the
    // 32-high buttons at lh + 16 and leaves 8 pixels below them.
    const int lh = m.lh, tw = m.tw, b = m.tw / 3;
    qvgui_dialog_add_element(dialog, app->box_theme, qvgui_box_proc, 0, 0, tw + 16, lh + 56, 0, 0, 0, 0, nullptr,
                             nullptr, nullptr);
    qvgui_dialog_add_element(dialog, app->button_theme, qvgui_text_proc, 8, 8, tw, lh, 0, 0, 1, 0,
                             text(APP_UNSAVED_QUESTION), nullptr, nullptr);
    // Return answers Save, the default.
    qvgui_dialog_add_element(dialog, app->button_theme, qvgui_push_button_proc, 8, lh + 16, b, 32, 0,
                             QVGUI_D_EXIT | QVGUI_D_DEFAULT, 0, 0, text("Save"), button_proc(ui_proc_unsaved_save),
                             nullptr);
    qvgui_dialog_add_element(dialog, app->button_theme, qvgui_push_button_proc, b + 8, lh + 16, b, 32, 0,
                             QVGUI_D_EXIT, 0, 0, text("Discard"), button_proc(ui_proc_unsaved_discard), nullptr);
    // Cancel has no procedure: QVGUI_D_EXIT closes the dialog, and the request saved in
    // unsaved_action is not carried out.
    qvgui_dialog_add_element(dialog, app->button_theme, qvgui_push_button_proc, 2 * b + 8, lh + 16, b, 32, 0,
                             QVGUI_D_EXIT, 0, 0, text("Cancel"), nullptr, nullptr);
    return dialog;
}

QVGUI_DIALOG *app_create_about_dialog(APP_STATE *app, const APP_DIALOG_MEASURES &m)
{
    QVGUI_DIALOG *dialog = qvgui_create_dialog();
    if (!dialog)
        return nullptr;
    const int lh = m.lh, aw = m.aw;
    // The height fits two text lines from y = 8 and the 32-high button at 2 * lh + 16, with 8
    // pixels left below.
    qvgui_dialog_add_element(dialog, app->box_theme, qvgui_box_proc, 0, 0, aw + 16, 2 * lh + 56, 0, 0, 0, 0,
                             nullptr, nullptr, nullptr);
    qvgui_dialog_add_element(dialog, app->button_theme, qvgui_text_proc, 8, 8, aw, lh, 0, 0, 1, 0,
                             text(APP_ABOUT_TITLE), nullptr, nullptr);
    qvgui_dialog_add_element(dialog, app->button_theme, qvgui_text_proc, 8, lh + 8, aw, lh, 0, 0, 1, 0,
                             app->credit_line, nullptr, nullptr);
    // Centred under the texts: its middle is the box's, aw / 2 + 8.
    qvgui_dialog_add_element(dialog, app->button_theme, qvgui_push_button_proc, aw / 2 - 24, 2 * lh + 16, 64, 32,
                             0, QVGUI_D_EXIT | QVGUI_D_DEFAULT, 0, 0, text("Okay"), nullptr, nullptr);
    return dialog;
}

QVGUI_DIALOG *app_create_tags_dialog(APP_STATE *app, const APP_DIALOG_MEASURES &m)
{
    QVGUI_DIALOG *dialog = qvgui_create_dialog();
    if (!dialog)
        return nullptr;
    const int lh = m.lh;
    QVGUI_THEME *label = app->button_theme;
    // The tags box has a fixed 320-pixel width. Labels sit at 8, 2lh + 32 and 4lh + 56, fields at
    // lh + 16, 3lh + 40 and 5lh + 64, and buttons at 6lh + 80. The buttons end at 6lh + 112, so a
    // height of 6lh + 120 leaves 8 pixels below.
    qvgui_dialog_add_element(dialog, app->box_theme, qvgui_box_proc, 0, 0, 320, 6 * lh + 120, 0, 0, 0, 0, nullptr,
                             nullptr, nullptr);
    qvgui_dialog_add_element(dialog, label, qvgui_text_proc, 8, 8, 304, lh, 0, 0, 0, 0, text("Name"), nullptr,
                             nullptr);
    // The name field has the keyboard (and shows its caret) from the start.
    add_tag_field(dialog, app->listbox_theme, lh + 16, lh, 256, app->tag_name, sizeof app->tag_name,
                  QVGUI_D_SETFOCUS);
    qvgui_dialog_add_element(dialog, label, qvgui_text_proc, 8, 2 * lh + 32, 304, lh, 0, 0, 0, 0, text("Author"),
                             nullptr, nullptr);
    add_tag_field(dialog, app->listbox_theme, 3 * lh + 40, lh, 256, app->tag_author, sizeof app->tag_author);
    qvgui_dialog_add_element(dialog, label, qvgui_text_proc, 8, 4 * lh + 56, 304, lh, 0, 0, 0, 0,
                             text("Comment"), nullptr, nullptr);
    add_tag_field(dialog, app->listbox_theme, 5 * lh + 64, lh, 1024, app->tag_comment, sizeof app->tag_comment);
    // Two 148-wide buttons, at x = 8 and x = 164: the first ends at 156, leaving an 8-pixel gap,
    // and the second ends at 312.
    qvgui_dialog_add_element(dialog, app->button_theme, qvgui_push_button_proc, 8, 6 * lh + 80, 148, 32, 0,
                             QVGUI_D_EXIT | QVGUI_D_DEFAULT, 0, 0, text("Okay"), button_proc(ui_proc_tags_okay),
                             nullptr);
    qvgui_dialog_add_element(dialog, app->button_theme, qvgui_push_button_proc, 164, 6 * lh + 80, 148, 32, 0,
                             QVGUI_D_EXIT, 0, 0, text("Cancel"), button_proc(ui_proc_tags_cancel), nullptr);
    return dialog;
}

bool app_build_dialogs(APP_STATE *app)
{
    APP_DIALOG_MEASURES m;
    if (!app_measure_dialogs(app, &m))
        return false;
    // The dialogs are built in this order, tags last, because app_prepare_dialogs treats a
    // non-null tags_dialog as the sign that all three exist.
    app->unsaved_dialog = app_create_unsaved_dialog(app, m);
    if (!app->unsaved_dialog)
        return false;
    app->about_dialog = app_create_about_dialog(app, m);
    if (!app->about_dialog)
        return false;
    app->tags_dialog = app_create_tags_dialog(app, m);
    if (!app->tags_dialog)
        return false;
    // Without a display the dialogs stay at (0, 0) until app_center_dialogs is called with a
    // display size.
    if (qvf_display)
        app_center_dialogs(app, al_get_display_width(qvf_display), al_get_display_height(qvf_display));
    return true;
}

bool app_dialog_themes_present(void)
{
    // The first missing file makes the answer false.
    for (const char *file : {box_theme_file, button_theme_file, listbox_theme_file})
        if (!al_filename_exists(file))
            return false;
    return true;
}

bool app_prepare_dialogs(APP_STATE *app)
{
    if (app->tags_dialog) // the last one built
        return true;
    // Each theme is loaded only while it is still null, so themes that loaded on an earlier call
    // are kept even when that call failed later.
    if (!app->box_theme)
        app->box_theme = qvgui_load_theme(box_theme_file, 0);
    if (!app->button_theme)
        app->button_theme = qvgui_load_theme(button_theme_file, 0);
    if (!app->listbox_theme)
        app->listbox_theme = qvgui_load_theme(listbox_theme_file, 0);
    // Short-circuit evaluation: the dialogs are built only once all three themes have loaded.
    return app->box_theme && app->button_theme && app->listbox_theme && app_build_dialogs(app);
}

void app_center_dialogs(APP_STATE *app, int w, int h)
{
    // This also covers the recovery dialog and the colour editor, which are built elsewhere; any
    // of them that does not exist yet is skipped.
    for (QVGUI_DIALOG *dialog : {app->unsaved_dialog, app->tags_dialog, app->about_dialog, app->recover_dialog})
        if (dialog)
            qvgui_center_dialog(dialog, w, h);
    if (app->color_editor)
        qvgui_center_dialog(app->color_editor->dialog, w, h);
}

bool app_show_dialog(QVGUI_DIALOG *dialog, void *user_data)
{
    if (!dialog)
        return false;
    if (qvgui_raise_dialog(dialog))
        return false;
    return qvgui_show_dialog(dialog, nullptr, 0, user_data);
}

void app_copy_tag(char *field, size_t size, const char *text)
{
    // With a null or zero-size field nothing is written, not even a terminator. A null text copies
    // as an empty tag.
    if (!field || size == 0)
        return;
    if (!text)
        text = "";
    size_t n = strlen(text);
    // Worked example: "abc" followed by é (bytes C3 A9) is 5 bytes. With size 5, n becomes 4;
    // text[4] is A9, a continuation byte, so n drops to 3 and the result is "abc" instead of half
    // a character. With size 4, n is 3 and text[3] is C3, a lead byte, so n stays 3.
    if (n > size - 1) {
        n = size - 1;
        // Back to the first byte of the character that would be cut.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            n--;
    }
    // memmove tolerates a text that overlaps the field.
    memmove(field, text, n);
    field[n] = '\0';
}

int ui_proc_unsaved_save(QVGUI_ELEMENT *, void *data)
{
    APP_STATE *app = state(data);
    // Save returns 1 only when the avatar was written. After a cancelled Save As or a failed
    // write, the request that was asked about is not carried out.
    if (ui_menu_proc_file_save(0, app) == 1)
        finish_unsaved(app);
    return 1;
}

int ui_proc_unsaved_discard(QVGUI_ELEMENT *, void *data)
{
    // finish_unsaved acts on the unsaved_action that ui_ask_about_unsaved stored when it asked the
    // question.
    finish_unsaved(state(data));
    return 1;
}

int ui_proc_tags_okay(QVGUI_ELEMENT *, void *data)
{
    APP_STATE *app = state(data);
    // Without an avatar, the typed tags are dropped.
    PELLO_AVATAR *avatar = app ? app->avatar : nullptr;
    if (!avatar)
        return 1;
    // The copies are sized to the avatar's own fields, so each tag is cut to what the avatar can
    // hold before it is compared. Text past that room therefore counts as no change.
    char name[sizeof avatar->name], author[sizeof avatar->author], comment[sizeof avatar->comment];
    app_copy_tag(name, sizeof name, app->tag_name);
    app_copy_tag(author, sizeof author, app->tag_author);
    app_copy_tag(comment, sizeof comment, app->tag_comment);
    // When all three tags are unchanged, no undo step is taken and the avatar is not touched.
    if (!strcmp(name, avatar->name) && !strcmp(author, avatar->author) && !strcmp(comment, avatar->comment))
        return 1;
    // Like a change to the picture: a step to undo, and a change that Quit
    // and New ask about.
    undo_store(app);
    // The copy comes after undo_store, so the snapshot keeps the old tags.
    memcpy(avatar->name, name, sizeof name);
    memcpy(avatar->author, author, sizeof author);
    memcpy(avatar->comment, comment, sizeof comment);
    qvf_refresh_menus();
    return 1;
}

int ui_proc_tags_cancel(QVGUI_ELEMENT *, void *)
{
    // The typed tags stay in their buffers, but the next Edit Tags refills them from the avatar
    // before the dialog is shown.
    return 1;
}
