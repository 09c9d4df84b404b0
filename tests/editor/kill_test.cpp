// The built editor killed with SIGKILL in the middle of saves and undo
// snapshots, over and over in one timed loop: after every kill the avatar on
// disk is the picture before or after the save, never a broken one; the next
// successful save leaves no temporary file beside the avatar, and the next
// start removes the undo histories the killed editors left (asking first,
// answered Discard, when one had kept unsaved work).
//
// PLD_KILL_SECONDS sets the time the loop may take (default 45; CTest stops a test after 120 s) and
// PLD_KILL_COUNT the most kills (default 300); the figures are printed.
#include "support/run_program.h"
#include "support/test_support.h"
#include "support/x11_window.h"
#include "support/x_session.h"
#include "tests/editor/avatar_files.h"
#include "tests/editor/editor_session.h"
#include "tests/editor/recovery_question.h"

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

double setting(const char *name, double fallback)
{
    const char *value = getenv(name);
    return value && *value ? atof(value) : fallback;
}

// The pixels of face 0 of an avatar image as 0xRRGGBBAA, or empty when it
// does not load or is not 256 x 58.
std::vector<unsigned> face_pixels(const std::string &path)
{
    ALLEGRO_BITMAP *image = al_load_bitmap(path.c_str());
    std::vector<unsigned> out;
    if (!image)
        return out;
    if (al_get_bitmap_width(image) == 256 && al_get_bitmap_height(image) == 58) {
        for (int y = 0; y < 58; y++)
            for (int x = 0; x < 64; x++) {
                const TestRGBA p = test_pixel(image, x, y);
                out.push_back(static_cast<unsigned>(p.r) << 24 | p.g << 16 | p.b << 8 | p.a);
            }
    }
    al_destroy_bitmap(image);
    return out;
}

class EditorKill : public testing::Test {
protected:
    TestXSession x;
    std::string dir, home, tmp;
    int T = 0;
    // Starts that asked about the unsaved work of the editor killed before
    // (killed after its work was kept and before its save was done).
    int questions = 0;

    void SetUp() override
    {
        ALLEGRO_BITMAP *strip = al_load_bitmap((test_data_dir() + "/drawing_tool_0.pcx").c_str());
        ASSERT_NE(strip, nullptr);
        T = al_get_bitmap_height(strip);
        al_destroy_bitmap(strip);
        dir = test_make_temp_dir("kill");
        home = test_make_temp_dir("kill-home");
        tmp = test_make_temp_dir("kill-tmp");
        ASSERT_TRUE(test_start_x_session(&x)) << "Xvfb and openbox must be installed";
    }

    void TearDown() override { test_stop_x_session(&x); }

    std::string file(const std::string &name) const { return dir + "/" + name; }

    TestChild start_editor() { return test_start_editor({file("av.png")}, dir, home, {"TMPDIR=" + tmp}); }

    // Waits until the editor's window is ready for input: its drawing area
    // below the menu bar (which comes a little after the window, and moves
    // the area down) and staying there, and the window holding the keyboard
    // focus. Clicks sent earlier could land on the wrong place: a pick of
    // the colour missed leaves the pencil erasing, and the picture saved
    // would be neither the old one nor the one the test drew.
    bool wait_until_ready(int pid, int *ox, int *oy)
    {
        const std::string title = session_titled("av.png");
        if (!discard_left_work(pid, title))
            return false;
        bool placed = false;
        *ox = *oy = -1;
        for (int attempt = 0; attempt < 600 && !placed; attempt++) {
            int x1 = -1, y1 = -1;
            TestWindowFrame frame;
            placed = test_window_origin(pid, title, session_area_w, session_area_h, &x1, &y1) && x1 == *ox &&
                     y1 == *oy && test_window_frame(pid, title, &frame) && y1 - frame.y > 10;
            *ox = x1;
            *oy = y1;
            if (!placed)
                usleep(100000);
        }
        return placed && test_wait_for_focus(pid, title, 30);
    }

    // Waits until the window is titled `title`. An editor killed after it
    // kept its unsaved work and before its save was done leaves that work,
    // and the next start asks about it first (untitled until it is
    // answered): Discard, once the question shows and each time it still
    // shows a while after a click (a click may come before the window
    // takes input).
    bool discard_left_work(int pid, const std::string &title)
    {
        const std::string untitled = session_titled("Untitled");
        const TestRecoveryQuestion question(file("av.png"));
        if (!question.ok())
            return false;
        double clicked = 0;
        for (const double limit = test_now() + 60; test_now() < limit;) {
            if (test_wait_for_window(pid, title, session_area_w, session_area_h, 0.1))
                return true;
            int x1 = -1, y1 = -1;
            TestScreenGrab area;
            if (test_now() - clicked > 5 &&
                test_window_origin(pid, untitled, session_area_w, session_area_h, &x1, &y1) &&
                test_grab_screen(x1, y1, session_area_w, session_area_h, &area) && question.shown(area)) {
                if (clicked == 0)
                    questions++;
                test_xdotool(x, click(x1 + question.discard_x(), y1 + question.buttons_y()));
                clicked = test_now();
            }
        }
        return false;
    }

    // xdotool arguments for a click at a screen position.
    static std::vector<std::string> click(int sx, int sy)
    {
        return {"mousemove", std::to_string(sx), std::to_string(sy), "sleep", "0.05", "mousedown", "1",
                "sleep",     "0.05",             "mouseup",          "1"};
    }

    // Picks black for the left button and waits until the swatch shows it.
    // Input that piles up while a busy machine keeps the editor from running
    // reaches it in one tick: a pick followed at once by a click on the
    // canvas would be lost, and the pencil would erase instead.
    bool pick_black(int ox, int oy)
    {
        if (!test_xdotool(x, click(ox + session_zoom * (323 + 8 + 4), oy + session_zoom * (T + 32 + 4))))
            return false;
        TestScreenGrab swatch;
        for (int i = 0; i < 300; i++) {
            if (test_grab_screen(ox + session_zoom * 338 + 1, oy + session_zoom * (T + 16) + 1, 1, 1, &swatch) &&
                swatch.at(0, 0) == 0)
                return true;
            usleep(100000);
        }
        return false;
    }

    // Puts a dot on face pixel (px, py) and, once the title shows the
    // change (Ctrl+S in the same tick would save before the dot is drawn),
    // presses Ctrl+S; gives up when the editor is gone (killed meanwhile).
    void dot_and_save(int pid, int ox, int oy, int px, int py)
    {
        test_xdotool(x, click(ox + session_zoom * (5 * px + 2), oy + session_zoom * (T + 5 * py + 2)));
        const std::string changed = session_titled("*av.png");
        bool shown = false;
        for (int i = 0; i < 300 && !shown && kill(pid, 0) == 0; i++)
            shown = test_wait_for_window(pid, changed, session_area_w, session_area_h, 0.1);
        if (shown)
            test_xdotool(x, {"keydown", "Control_L", "sleep", "0.05", "keydown", "s", "sleep", "0.05", "keyup", "s",
                             "keyup", "Control_L"});
    }

    std::set<std::string> histories() const
    {
        std::set<std::string> out;
        for (const std::string &name : test_dir_entries(tmp))
            if (name.compare(0, 23, "pld-avatar-editor-undo-") == 0)
                out.insert(name);
        return out;
    }
};

TEST_F(EditorKill, AKilledSaveOrSnapshotNeverBreaksTheAvatar)
{
    ASSERT_TRUE(avatar_write_image(file("av.png"), 256, 58));
    const double budget = setting("PLD_KILL_SECONDS", 45);
    const int most = static_cast<int>(setting("PLD_KILL_COUNT", 300));
    std::mt19937 random(12345);

    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir.c_str(), IN_CREATE), 0);
    ASSERT_GE(inotify_add_watch(watch, tmp.c_str(), IN_CREATE), 0);

    const auto began = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(); };
    int kills = 0, in_save = 0, in_snapshot = 0, old_kept = 0, new_kept = 0, broken = 0, dot = 0;
    size_t temporary = 0, left_histories = 0; // found right after each kill
    while (kills < most && elapsed() < budget && !HasFailure()) {
        const std::vector<unsigned> before = face_pixels(file("av.png"));
        ASSERT_EQ(before.size(), 64u * 58u) << "the avatar loads before kill " << kills;
        const int px = dot % 64, py = (dot / 64) % 58;
        dot++;

        TestChild child = start_editor();
        int ox = -1, oy = -1;
        ASSERT_TRUE(wait_until_ready(child.pid, &ox, &oy)) << "the editor is ready for input";
        ASSERT_TRUE(pick_black(ox, oy)) << "black is picked";
        char drain[4096];
        while (read(watch, drain, sizeof drain) > 0) {
        }

        // Half the kills aim at the save (a temporary file appears beside
        // the avatar), half at the first undo snapshot (the history
        // directory appears); each lands a random moment after that.
        const bool aim_at_save = random() % 2 == 0;
        const int delay_us = static_cast<int>(random() % (aim_at_save ? 8000 : 40000));
        std::thread input([&, pid = child.pid] { dot_and_save(pid, ox, oy, px, py); });
        bool seen = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!seen && std::chrono::steady_clock::now() < deadline) {
            struct pollfd p = {watch, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char buffer[4096] __attribute__((aligned(__alignof__(struct inotify_event))));
            const ssize_t n = read(watch, buffer, sizeof buffer);
            for (ssize_t i = 0; i < n;) {
                const struct inotify_event *e = reinterpret_cast<const struct inotify_event *>(buffer + i);
                const std::string name = e->len ? e->name : "";
                if (aim_at_save ? name.compare(0, 4, ".av.") == 0
                                : name.compare(0, 23, "pld-avatar-editor-undo-") == 0)
                    seen = true;
                i += static_cast<ssize_t>(sizeof(struct inotify_event) + e->len);
            }
        }
        if (seen)
            usleep(static_cast<useconds_t>(delay_us));
        kill(child.pid, SIGKILL);
        TestRun run;
        EXPECT_TRUE(test_wait(child, 20, &run));
        input.join();
        kills++;
        if (seen)
            (aim_at_save ? in_save : in_snapshot)++;

        for (const std::string &name : test_dir_entries(dir))
            if (name[0] == '.')
                temporary++;
        left_histories += histories().size();

        const std::vector<unsigned> after = face_pixels(file("av.png"));
        ASSERT_EQ(after.size(), before.size()) << "the avatar loads after kill " << kills;
        std::vector<unsigned> drawn = before;
        drawn[static_cast<size_t>(py) * 64 + px] = 0x000000ffu;
        if (after == before)
            old_kept++;
        else if (after == drawn)
            new_kept++;
        else
            broken++;
        EXPECT_TRUE(after == before || after == drawn) << "kill " << kills << ": neither the old nor the new picture";
    }
    const double seconds = elapsed();

    // One more run saves normally and ends: every leftover is gone.
    TestChild child = start_editor();
    int ox = -1, oy = -1;
    ASSERT_TRUE(wait_until_ready(child.pid, &ox, &oy)) << "the editor is ready for input";
    EXPECT_TRUE(histories().size() <= 1u) << "start-up removed the histories of the killed editors";
    ASSERT_TRUE(pick_black(ox, oy)) << "black is picked";
    dot_and_save(child.pid, ox, oy, 63, 57);
    EXPECT_TRUE(test_wait_for_window(child.pid, session_titled("av.png"), session_area_w, session_area_h, 30));
    std::vector<unsigned> saved;
    for (int i = 0; i < 300 && (saved = face_pixels(file("av.png"))).size() == 64u * 58u &&
                    saved[57 * 64 + 63] != 0x000000ffu;
         i++)
        usleep(100000);
    EXPECT_EQ(saved.size() == 64u * 58u ? saved[57 * 64 + 63] : 0u, 0x000000ffu) << "the last save happened";
    EXPECT_EQ(test_dir_entries(dir), (std::set<std::string>{"av.png", "av.ini", "av.qva"}))
        << "no temporary file stays after a successful save";
    EXPECT_TRUE(test_request_close(child.pid, session_titled("av.png")));
    TestRun run;
    EXPECT_TRUE(test_wait(child, 30, &run)) << "the editor ends";
    EXPECT_TRUE(histories().empty()) << "no history stays behind";
    close(watch);

    printf("%d kills in %.1f s (%d aimed inside a save, %d inside an undo snapshot, %d at no file event); "
           "after them %d times the old picture, %d times the new, %d neither; right after the kills there were "
           "%zu temporary files beside the avatar and %zu histories in all, none after the last run; %d starts "
           "asked about the work left and were answered Discard\n",
           kills, seconds, in_save, in_snapshot, kills - in_save - in_snapshot, old_kept, new_kept, broken,
           temporary, left_histories, questions);
    EXPECT_GT(kills, 0);
}

} // namespace
