// The editor test program is linked with Allegro's native file dialog and
// message box calls wrapped (see tests/CMakeLists.txt): they land here, so no
// test waits for a person. A test queues the answers the next file dialogs
// give and reads back what was asked.
#pragma once

#include <deque>
#include <string>
#include <vector>

struct FakeFileDialog {
    std::string initial; // initial path, "" when none was given
    std::string title;
    std::string patterns;
    int mode;
};

struct FakeMessageBox {
    std::string heading;
    std::string text;
    int flags;
};

// Every file dialog shown, in order.
extern std::vector<FakeFileDialog> fake_file_dialogs;
// What the next file dialogs return: a path, or "" for a cancelled dialog.
// With nothing queued a dialog is cancelled.
extern std::deque<std::string> fake_file_answers;
// Every message box shown, in order.
extern std::vector<FakeMessageBox> fake_message_boxes;
// What the next message boxes return (1 Yes or OK, 2 No, 0 closed); with
// nothing queued a box answers 1.
extern std::deque<int> fake_message_answers;
// Number of file dialogs created and not yet destroyed.
extern int fake_file_dialogs_open;

void fake_dialogs_reset();

// The names of `names` (separated by spaces) that a file dialog with these
// patterns shows, matched as GTK's file filter matches them: each pattern
// (separated by ';') as a shell pattern, upper and lower case apart.
std::string fake_names_shown(const std::string &patterns, const std::string &names);
