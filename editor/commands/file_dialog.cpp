// The native file dialog, error message box and yes/no question.
#include "editor/commands/file_dialog.h"

#include "editor/start/app.h"
#include "qvf/qvf.h"

#include <allegro5/allegro_native_dialog.h>
#include <string.h>

namespace {

// While a native dialog is up, the keys let go reach the dialog, not the
// editor, which would otherwise take them as still held when the dialog
// closes (Ctrl left held would make the next S a save).
void forget_held_keys(void)
{
    memset(qvf_key, 0, sizeof qvf_key);
}

}  // namespace

const char *const app_avatar_file_patterns = "*.[pP][dD][aA];*.[pP][cC][xX];*.[pP][nN][gG]";
const char *const app_image_file_patterns = "*.[pP][nN][gG];*.[pP][cC][xX];*.[bB][mM][pP]";

ALLEGRO_PATH *app_chooser_start(const ALLEGRO_PATH *preferred, const ALLEGRO_PATH *avatar_file)
{
    if (preferred)
        return al_clone_path(preferred);
    if (avatar_file) {
        ALLEGRO_PATH *folder = al_clone_path(avatar_file);
        if (folder)
            al_set_path_filename(folder, nullptr);
        return folder;
    }
    const ALLEGRO_PATH *start = app_start_directory_path();
    return start ? al_clone_path(start) : nullptr;
}

ALLEGRO_PATH *app_choose_file(const ALLEGRO_PATH *initial, const char *title, const char *patterns, int mode)
{
    const char *start = initial ? al_path_cstr(initial, ALLEGRO_NATIVE_PATH_SEP) : nullptr;
    ALLEGRO_FILECHOOSER *dialog = al_create_native_file_dialog(start, title, patterns, mode);
    if (!dialog)
        return nullptr;
    ALLEGRO_PATH *chosen = nullptr;
    if (al_show_native_file_dialog(qvf_display, dialog) && al_get_native_file_dialog_count(dialog) > 0) {
        const char *file = al_get_native_file_dialog_path(dialog, 0);
        if (file && *file)
            chosen = al_create_path(file);
    }
    al_destroy_native_file_dialog(dialog);
    forget_held_keys();
    return chosen;
}

void app_show_error(const char *heading, const char *text)
{
    al_show_native_message_box(qvf_display, "Pello Deluxe Avatar Editor", heading, text, nullptr,
                               ALLEGRO_MESSAGEBOX_ERROR);
    forget_held_keys();
}

bool app_ask_yes_no(const char *heading, const char *text)
{
    const int answer = al_show_native_message_box(qvf_display, "Pello Deluxe Avatar Editor", heading, text, nullptr,
                                                  ALLEGRO_MESSAGEBOX_YES_NO | ALLEGRO_MESSAGEBOX_QUESTION);
    forget_held_keys();
    return answer == 1;
}
