// The built editor on a private X server (editor_session.h) started on an
// avatar file of the test folder, or untitled, and saved with Ctrl+S.
#pragma once

#include "editor/commands/file_commands.h"
#include "tests/editor/editor_session.h"

#include <allegro5/allegro.h>

#include <string>
#include <vector>

class SavedAvatarSession : public EditorSession {
protected:
    std::string name; // the avatar file, in the test folder; empty: untitled

    std::string path() const { return dir + "/" + name; }

    // Starts the editor on the avatar `file` of the test folder (with no
    // file when empty: untitled) and waits until its window is ready for
    // input. `env_changes` as test_start_editor takes them.
    void start(const std::string &file, const std::vector<std::string> &env_changes = {})
    {
        name = file;
        start_editor(name.empty() ? std::vector<std::string>{} : std::vector<std::string>{path()},
                     name.empty() ? "Untitled" : name, env_changes);
    }

    // Saves with Ctrl+S, or with File > Save from the menu bar, then waits
    // until the title has lost its marker and the picture on disk is newer
    // than `before`.
    void save(long long before)
    {
        key("ctrl+s");
        ASSERT_NO_FATAL_FAILURE(wait_until_saved(before));
    }
    void save_from_menu(long long before)
    {
        ASSERT_NO_FATAL_FAILURE(choose(ui_menu_proc_file_save));
        ASSERT_NO_FATAL_FAILURE(wait_until_saved(before));
    }
    void wait_until_saved(long long before)
    {
        ASSERT_TRUE(retitled(name, 60)) << "saved: the title loses its marker";
        ASSERT_TRUE(written(path(), before)) << "the picture was written";
    }

    ALLEGRO_BITMAP *load_saved()
    {
        ALLEGRO_STATE state;
        al_store_state(&state, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS);
        // The four bytes of every pixel as the file has them, half-transparent
        // ones too (Allegro premultiplies them unless asked not to).
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP | ALLEGRO_NO_PREMULTIPLIED_ALPHA);
        ALLEGRO_BITMAP *b = al_load_bitmap(path().c_str());
        al_restore_state(&state);
        return b;
    }
};
