// Stand-ins for Allegro's native file dialog and message box.
#include "tests/editor/fake_dialogs.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_native_dialog.h>
#include <fnmatch.h>

#include <sstream>

// Each call to the wrapped create function appends one record here, with any null argument stored
// as "", so a test can compare titles, patterns and modes with plain strings.
std::vector<FakeFileDialog> fake_file_dialogs;
std::deque<std::string> fake_file_answers;
std::vector<FakeMessageBox> fake_message_boxes;
std::deque<int> fake_message_answers;
int fake_file_dialogs_open = 0;

// Empties every queue and record and zeroes the open count, so sizes and indices checked
// afterwards count only the dialogs shown from here on.
void fake_dialogs_reset()
{
    fake_file_dialogs.clear();
    fake_file_answers.clear();
    fake_message_boxes.clear();
    fake_message_answers.clear();
    fake_file_dialogs_open = 0;
}

std::string fake_names_shown(const std::string &patterns, const std::string &names)
{
    std::string shown;
    std::istringstream list(names);
    std::string name;
    // Names are split on whitespace by stream extraction, so runs of spaces give no empty names,
    // and an empty list gives "".
    while (list >> name) {
        std::istringstream each(patterns);
        std::string pattern;
        bool match = false;
        // Every ';'-separated pattern is matched with flags 0, so case counts: with "*.png;*.PNG",
        // "Face.Png" matches neither and is left out.
        while (std::getline(each, pattern, ';'))
            match = match || fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
        if (match)
            shown += (shown.empty() ? "" : " ") + name;
    }
    return shown;
}

namespace {

// Handed out in place of an ALLEGRO_FILECHOOSER; it holds the paths the shown dialog picked.
struct FakeChooser {
    std::vector<std::string> files;
};

// Only valid for handles made by the wrapped create below, which are FakeChooser objects under a
// cast.
FakeChooser *chooser(const ALLEGRO_FILECHOOSER *dialog)
{
    return reinterpret_cast<FakeChooser *>(const_cast<ALLEGRO_FILECHOOSER *>(dialog));
}

}  // namespace

extern "C" {

ALLEGRO_FILECHOOSER *__wrap_al_create_native_file_dialog(const char *initial_path, const char *title,
                                                         const char *patterns, int mode)
{
    // The record is taken at creation, so a dialog counts even if it is never shown.
    fake_file_dialogs.push_back({initial_path ? initial_path : "", title ? title : "", patterns ? patterns : "",
                                 mode});
    fake_file_dialogs_open++;
    return reinterpret_cast<ALLEGRO_FILECHOOSER *>(new FakeChooser);
}

// One queued answer is used per show; an empty queue or a "" answer cancels and adds no path, so
// the count stays 0.
bool __wrap_al_show_native_file_dialog(ALLEGRO_DISPLAY *, ALLEGRO_FILECHOOSER *dialog)
{
    std::string answer;
    if (!fake_file_answers.empty()) {
        answer = fake_file_answers.front();
        fake_file_answers.pop_front();
    }
    if (answer.empty())
        return false;
    chooser(dialog)->files.push_back(answer);
    return true;
}

int __wrap_al_get_native_file_dialog_count(const ALLEGRO_FILECHOOSER *dialog)
{
    return static_cast<int>(chooser(dialog)->files.size());
}

const char *__wrap_al_get_native_file_dialog_path(const ALLEGRO_FILECHOOSER *dialog, size_t index)
{
    FakeChooser *c = chooser(dialog);
    // An index past the picked paths gives nullptr.
    return index < c->files.size() ? c->files[index].c_str() : nullptr;
}

void __wrap_al_destroy_native_file_dialog(ALLEGRO_FILECHOOSER *dialog)
{
    fake_file_dialogs_open--;
    delete chooser(dialog);
}

// Only heading, text and flags are recorded; each box uses up one queued answer.
int __wrap_al_show_native_message_box(ALLEGRO_DISPLAY *, const char *, const char *heading, const char *text,
                                      const char *, int flags)
{
    fake_message_boxes.push_back({heading ? heading : "", text ? text : "", flags});
    if (fake_message_answers.empty())
        return 1;
    const int answer = fake_message_answers.front();
    fake_message_answers.pop_front();
    return answer;
}

}  // extern "C"
