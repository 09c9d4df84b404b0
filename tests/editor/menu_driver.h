// Choosing commands from the built editor's GTK menu bar as a user does: a
// click on the bar's first title, Right to the menu, Down to the item (Right
// into a submenu), Return. Where each item lies is counted from the editor's
// own menu definition, built in the test program with the same code, so the
// keys follow the menus as they are. Every step waits for the menu it opened
// to show, and the choice for the menus to close.
#pragma once

#include "editor/app_state.h"
#include "editor/commands/menus.h"
#include "qvf/menu.h"
#include "support/x11_window.h"
#include "support/x_session.h"
#include "support/test_support.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_native_dialog.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

// The editor's menu bar as the editor builds it, made again on each call
// (the framework's menu tables then describe it, whatever other tests of the
// same program built meanwhile).
inline const APP_STATE &menu_definition()
{
    static APP_STATE *app = nullptr;
    if (app && app->menu_bar)
        al_destroy_menu(app->menu_bar);
    delete app;
    app = new APP_STATE();
    qvf_reset_menus();
    app_setup_menus(app);
    return *app;
}

// The id of the item at `index` of `menu` of the menu definition (0 for a
// separator or none).
inline int menu_item_id(ALLEGRO_MENU *menu, int index)
{
    for (int id = 1; id < qvf_current_menu_id; id++) {
        ALLEGRO_MENU *found = nullptr;
        int at = -1;
        if (qvf_menu[id] == menu && al_find_menu_item(menu, static_cast<uint16_t>(id), &found, &at) &&
            found == menu && at == index)
            return id;
    }
    return 0;
}

// Where the item running `command` lies: for each menu from the bar down,
// how many items a key can reach come before it there (separators and the
// items whose commands are in `disabled` cannot be reached). Empty when no
// item runs it. `caption` gets the item's caption.
inline std::vector<int> menu_place(QVF_MENU_PROC command, const std::vector<QVF_MENU_PROC> &disabled,
                                   std::string *caption = nullptr)
{
    const APP_STATE &app = menu_definition();
    int id = 0;
    for (int i = 1; i < qvf_current_menu_id && !id; i++)
        if (qvf_menu_proc[i] == command)
            id = i;
    std::vector<int> place;
    if (!id)
        return place;
    if (caption) {
        ALLEGRO_MENU *m = nullptr;
        int index = -1;
        al_find_menu_item(app.menu_bar, static_cast<uint16_t>(id), &m, &index);
        const char *text = m ? al_get_menu_item_caption(m, -index) : nullptr;
        *caption = text ? text : "";
    }
    // From the item up to the bar: its index in its menu, then the index of
    // the item holding that menu, and so on.
    while (id) {
        ALLEGRO_MENU *menu = qvf_menu[id];
        ALLEGRO_MENU *found = nullptr;
        int index = -1;
        if (!menu || !al_find_menu_item(menu, static_cast<uint16_t>(id), &found, &index) || found != menu)
            return {};
        int reachable = 0;
        for (int i = 0; i < index; i++) {
            const int other = menu_item_id(menu, i);
            if (other && std::find(disabled.begin(), disabled.end(), qvf_menu_proc[other]) == disabled.end())
                reachable++;
        }
        place.insert(place.begin(), reachable);
        int holder = 0;
        if (menu != app.menu_bar)
            for (int i = 1; i < qvf_current_menu_id && !holder; i++)
                if (al_find_menu(app.menu_bar, static_cast<uint16_t>(i)) == menu)
                    holder = i;
        if (menu != app.menu_bar && !holder)
            return {};
        id = holder;
    }
    return place;
}

// The editor's window on a private X session, to choose from its menu bar.
struct MenuWindow {
    const TestXSession *x;
    int pid;
    std::string title; // the window's title, with or without the editor's
                       // unsaved-changes marker ("*" first)
    int area_y;        // the drawing area's top on the screen, below the bar
};

// Waits up to `seconds` for `count` pop-up menus on the screen, the last
// one (when `not_at_x` >= 0) elsewhere than at that x; the pop-ups seen last
// go to `seen`.
inline bool menu_wait_for_popups(size_t count, int not_at_x, double seconds, std::vector<TestPopup> *seen)
{
    const double until = test_now() + seconds;
    for (;;) {
        *seen = test_popups();
        if (seen->size() == count && (count == 0 || not_at_x < 0 || seen->back().x != not_at_x))
            return true;
        if (test_now() > until)
            return false;
        usleep(50000);
    }
}

// Chooses the item running `command` from the menu bar of `window`, with
// the items running `disabled` greyed out at the moment; true once the
// menus closed after it. `why` says what did not happen otherwise.
inline bool menu_choose(const MenuWindow &window, QVF_MENU_PROC command, const std::vector<QVF_MENU_PROC> &disabled,
                        std::string *why)
{
    std::string caption;
    const std::vector<int> place = menu_place(command, disabled, &caption);
    if (place.size() < 2) {
        *why = "no menu item runs that command";
        return false;
    }
    const std::string item = "\"" + caption + "\"";
    const auto key = [&](const char *name) {
        return test_xdotool(*window.x, {"keydown", name, "sleep", "0.1", "keyup", name});
    };
    std::vector<TestPopup> popups;
    if (!menu_wait_for_popups(0, -1, 30, &popups)) {
        *why = "a menu was still open before choosing " + item;
        return false;
    }
    TestWindowFrame frame;
    const std::string other = window.title.compare(0, 1, "*") == 0 ? window.title.substr(1) : "*" + window.title;
    if (!(test_window_frame(window.pid, window.title, &frame) || test_window_frame(window.pid, other, &frame)) ||
        window.area_y - frame.y <= 10) {
        *why = "no menu bar above the drawing area of \"" + window.title + "\"";
        return false;
    }
    // The first title, then Right along the bar: each menu shows somewhere
    // else than the one before.
    const std::string bar_x = std::to_string(frame.x + 20), bar_y = std::to_string((frame.y + window.area_y) / 2);
    if (!test_xdotool(*window.x, {"mousemove", bar_x, bar_y, "sleep", "0.15", "mousedown", "1", "sleep", "0.1",
                                  "mouseup", "1"}) ||
        !menu_wait_for_popups(1, -1, 60, &popups)) {
        *why = "the first menu did not open for " + item;
        return false;
    }
    for (int i = 0; i < place[0]; i++) {
        const int was = popups.back().x;
        if (!key("Right") || !menu_wait_for_popups(1, was, 60, &popups)) {
            *why = "Right did not open the next menu on the way to " + item;
            return false;
        }
    }
    // Down to the item: the first Down takes the menu's first item; a
    // submenu opened with Right starts on its first.
    for (size_t level = 1; level < place.size(); level++) {
        const int downs = place[level] + (level == 1 ? 1 : 0);
        for (int i = 0; i < downs; i++)
            if (!key("Down")) {
                *why = "xdotool failed";
                return false;
            }
        if (level + 1 < place.size() && (!key("Right") || !menu_wait_for_popups(level + 1, -1, 60, &popups))) {
            *why = "Right did not open the submenu holding " + item;
            return false;
        }
    }
    if (!key("Return") || !menu_wait_for_popups(0, -1, 60, &popups)) {
        *why = "the menus did not close after choosing " + item;
        return false;
    }
    return true;
}
