// The Help menu: the user manual in the desktop's browser, and the about box.
#include "editor/app_state.h"
#include "editor/commands/help_commands.h"
#include "editor/commands/dialogs.h"
#include "qvf/menu.h"

#include <string>

namespace {

// The manual page, relative to the data root the program runs in.
const char *const MANUAL_PAGE = "data/manual/index.htm";

// A file URL for an absolute path: bytes other than unreserved characters
// and '/' are percent-encoded, so spaces, '#', '?' and the like stay part of
// the path.
std::string file_url(const std::string &path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

}  // namespace

int ui_menu_proc_help_manual(int, void *)
{
    char *cwd = al_get_current_directory();
    if (!cwd)
        return 0;
    std::string dir(cwd);
    al_free(cwd);
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    qvf_open_url(file_url(dir + MANUAL_PAGE).c_str());
    return 0;
}

int ui_menu_proc_help_about(int, void *data)
{
    APP_STATE *app = static_cast<APP_STATE *>(data);
    if (app_prepare_dialogs(app))
        app_show_dialog(app->about_dialog, nullptr);
    return 0;
}
