// Dialogs on threads of their own: closing from the dialog thread and from
// the application, stopping without a close, pausing, and drawing from the
// application while the dialog thread handles events.
#include "player_driver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Guards entries, because logging_proc runs on dialog threads while the tests read the log from
// the main thread.
std::mutex log_mutex;
// One logged message: the element array it came from (the element's root), the message, its
// argument c and the thread that handled it.
struct Entry {
    QVGUI_ELEMENT *root;
    int msg, c;
    std::thread::id thread;
};
std::vector<Entry> entries;

void log_message(QVGUI_ELEMENT *d, int msg, int c)
{
    // Drawing, mouse polling, timer and idle messages are dropped, so the log holds only the
    // messages tests count; logging_proc counts idle calls on its own.
    if (msg == QVGUI_MSG_DRAW || msg == QVGUI_MSG_WANTMOUSE || msg == QVGUI_MSG_TIMER || msg == QVGUI_MSG_IDLE)
        return;
    std::lock_guard<std::mutex> lock(log_mutex);
    // Storing d->root lets a test find every element's messages for one dialog through that
    // dialog's elements pointer.
    entries.push_back({d->root, msg, c, std::this_thread::get_id()});
}

// Returns a copy of the matching entries taken under the lock, so the caller may keep reading it
// while dialog threads go on logging.
std::vector<Entry> logged(QVGUI_ELEMENT *root, int msg)
{
    std::lock_guard<std::mutex> lock(log_mutex);
    std::vector<Entry> out;
    for (const Entry &e : entries)
        if (e.root == root && e.msg == msg)
            out.push_back(e);
    return out;
}

std::atomic<int> idles{0};

int logging_proc(int msg, QVGUI_ELEMENT *d, int c)
{
    log_message(d, msg, c);
    if (msg == QVGUI_MSG_IDLE)
        idles++;
    // Answering focus requests with QVGUI_D_WANTFOCUS lets a QVGUI_D_SETFOCUS element hold the
    // focus and so receive characters.
    return msg == QVGUI_MSG_WANTFOCUS ? QVGUI_D_WANTFOCUS : QVGUI_D_O_K;
}

// Polls done every 5 ms for up to seconds (10 by default), then checks once more, so a condition
// met during the last rest still counts.
bool wait_until(const std::function<bool()> &done, double seconds = 10)
{
    for (double waited = 0; waited < seconds; waited += 0.005) {
        if (done())
            return true;
        al_rest(0.005);
    }
    return done();
}

class ThreadedPlayerTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        {
            std::lock_guard<std::mutex> lock(log_mutex);
            // Cleared before the fixture's own setup, so each test sees only messages from its own
            // dialogs.
            entries.clear();
        }
        PlayerFixture::SetUp();
    }

    // Dialog threads end after their close: they are waited for before
    // their dialogs are destroyed.
    void TearDown() override
    {
        close_all_dialogs();
        // The result of the wait is not checked: teardown goes on after ten seconds whether or not
        // the threads have ended.
        wait_until([] { return qvgui_get_active_dialogs() == 0; });
        PlayerFixture::TearDown();
    }

    QVGUI_ELEMENT *add(QVGUI_DIALOG *d, QVGUI_ELEMENT_PROC proc, int x, int y, int w, int h, uint64_t flags = 0)
    {
        // Adds an element with every other argument zero or null and returns it, so tests can set
        // its fields such as dp2 afterwards.
        return qvgui_dialog_add_element(d, nullptr, proc, x, y, w, h, 0, flags, 0, 0, nullptr, nullptr, nullptr);
    }

    QVGUI_DIALOG_PLAYER *show_threaded(QVGUI_DIALOG *d)
    {
        EXPECT_TRUE(qvgui_show_dialog_thread(d, queue, 0, nullptr));
        // After a successful threaded show, the new player is the top of the stack; input is
        // attached to it so simulated events reach its queue.
        QVGUI_DIALOG_PLAYER *p = top_player();
        EXPECT_TRUE(p && p->threaded && p->thread);
        input.attach(p);
        return p;
    }

    // Drains the queue until a close or cancel event and returns its type, or 0 if wait_event
    // gives up first; every event is released on the way.
    ALLEGRO_EVENT_TYPE wait_close()
    {
        ALLEGRO_EVENT e;
        while (wait_event(queue, &e)) {
            // The type is read before release_event, which may free what the event refers to.
            ALLEGRO_EVENT_TYPE type = e.type;
            release_event(&e);
            if (type == QVGUI_EVENT_CLOSE || type == QVGUI_EVENT_CANCEL)
                return type;
        }
        return 0;
    }
};

std::atomic<int> callback_runs{0};
std::thread::id callback_thread;
int record_callback(QVGUI_ELEMENT *, void *)
{
    // Records which thread ran the button callback, so the test can compare it with its own
    // thread.
    callback_thread = std::this_thread::get_id();
    callback_runs++;
    return 1;
}

QVGUI_DIALOG *dialog_to_close = nullptr;
int close_other_callback(QVGUI_ELEMENT *, void *)
{
    // dialog_to_close is set by the test before the button is pressed, so this closes a different
    // threaded dialog from the pressing dialog's thread.
    qvgui_close_dialog(dialog_to_close);
    return 1;
}

std::atomic<int> owner_told{0};
int counting_close_callback(QVGUI_ELEMENT *)
{
    // Counts how many times the owner's close callback is called; tests expect exactly one call
    // per shutdown.
    owner_told++;
    return 1;
}

// A close callback that stops or shuts down its own player.
QVGUI_DIALOG_PLAYER *own_player_to_end = nullptr;
bool callback_shuts_down = false;
int ending_close_callback(QVGUI_ELEMENT *)
{
    owner_told++;
    // callback_shuts_down picks whether the callback ends its own player fully or only stops its
    // thread, while that player is already being ended.
    if (callback_shuts_down)
        qvgui_shutdown_dialog(own_player_to_end);
    else
        qvgui_stop_dialog_thread(own_player_to_end);
    return 1;
}

// Keeps a value in two fields that the handling of a character changes one
// after the other; a drawing that sees them differ saw a half-handled event.
std::atomic<int> torn_draws{0};
std::atomic<int> draws{0};
std::atomic<int> handled{0};
int two_field_proc(int msg, QVGUI_ELEMENT *d, int c)
{
    if (msg == QVGUI_MSG_CHAR) {
        // aux1 and aux2 are written with a busy spin between them, which widens the moment in
        // which a concurrent draw would see them differ.
        d->aux1 = c;
        // The counter is volatile so the loop is kept and actually takes time.
        for (volatile int spin = 0; spin < 10000; spin++) {
        }
        d->aux2 = c;
        handled++;
        return QVGUI_D_USED_CHAR;
    }
    if (msg == QVGUI_MSG_DRAW) {
        draws++;
        if (d->aux1 != d->aux2)
            torn_draws++;
        // Every element's pointer copy is written in one pass per motion.
        for (QVGUI_ELEMENT *e = d->root; e->proc; e++)
            if (e->mouse_x != d->root->mouse_x)
                torn_draws++;
    }
    return msg == QVGUI_MSG_WANTFOCUS ? QVGUI_D_WANTFOCUS : QVGUI_D_O_K;
}

} // namespace

TEST_F(ThreadedPlayerTest, ADialogClosedOnItsOwnThreadDoesNotWaitForItself)
{
    QVGUI_DIALOG *d = new_dialog();
    add(d, logging_proc, 0, 0, 100, 100);
    QVGUI_ELEMENT *button = add(d, qvgui_push_button_proc, 10, 10, 40, 20, QVGUI_D_EXIT);
    button->dp2 = reinterpret_cast<void *>(record_callback);
    callback_runs = 0;
    show_threaded(d);
    // The point (20,20) lies inside the button placed at (10,10) with size 40x20, so the click
    // presses it and QVGUI_D_EXIT closes the dialog.
    input.click_at(20, 20);
    ASSERT_EQ(QVGUI_EVENT_CLOSE, wait_close());
    ASSERT_TRUE(wait_until([] { return qvgui_get_active_dialogs() == 0; }));
    EXPECT_EQ(1, callback_runs.load());
    EXPECT_NE(std::this_thread::get_id(), callback_thread) << "the button ran on the dialog thread";
    // QVGUI_MSG_END may be logged after the stack empties, so it is waited for rather than read at
    // once.
    ASSERT_TRUE(wait_until([&] { return logged(d->elements, QVGUI_MSG_END).size() == 1; }));
    EXPECT_NE(std::this_thread::get_id(), logged(d->elements, QVGUI_MSG_END)[0].thread);

    // The same dialog shows again at once and closes with Escape.
    show_threaded(d);
    input.key_down(ALLEGRO_KEY_ESCAPE);
    input.key_up(ALLEGRO_KEY_ESCAPE);
    EXPECT_EQ(QVGUI_EVENT_CANCEL, wait_close());
    EXPECT_TRUE(wait_until([] { return qvgui_get_active_dialogs() == 0; }));
    EXPECT_TRUE(wait_until([&] { return logged(d->elements, QVGUI_MSG_END).size() == 2; }));
}

TEST_F(ThreadedPlayerTest, ClosingFromTheApplicationEndsTheThreadOnce)
{
    QVGUI_DIALOG *d = new_dialog();
    add(d, logging_proc, 0, 0, 100, 100, QVGUI_D_SETFOCUS);
    show_threaded(d);
    // Twenty characters are queued first, so the application closes the dialog while its thread
    // may still be handling them.
    for (int i = 0; i < 20; i++)
        input.key_char(ALLEGRO_KEY_A, 'a');
    qvgui_close_dialog(d);
    // The close returns only once the dialog is off the stack and has ended exactly once, so no
    // wait is needed here.
    EXPECT_EQ(0, qvgui_get_active_dialogs());
    EXPECT_EQ(1u, logged(d->elements, QVGUI_MSG_END).size());
    // A second close finds no open dialog for these elements and returns false.
    EXPECT_FALSE(qvgui_close_dialog_by_element(d->elements));
}

TEST_F(ThreadedPlayerTest, AStopTheOwnerDidNotAskForTellsTheOwnerOnce)
{
    QVGUI_DIALOG *d = new_dialog();
    add(d, logging_proc, 0, 0, 100, 100);
    owner_told = 0;
    // A player made directly, not through the stack, with counting_close_callback as its close
    // callback.
    QVGUI_DIALOG_PLAYER *p = qvgui_init_dialog(d->elements, -1, 0, nullptr, nullptr, counting_close_callback);
    ASSERT_NE(nullptr, p);
    ASSERT_TRUE(qvgui_start_dialog_thread(p));
    // Starting an already running thread is reported as success rather than starting a second
    // thread.
    EXPECT_TRUE(qvgui_start_dialog_thread(p)) << "already running";
    EXPECT_TRUE(qvgui_stop_dialog_thread(p));
    EXPECT_EQ(nullptr, p->thread);
    EXPECT_FALSE(qvgui_draw_dialog(p)) << "a stopped threaded player draws nothing";
    // A further stop and a shutdown after the thread stop still end the dialog and call the owner
    // only once.
    qvgui_stop_dialog(p);
    qvgui_shutdown_dialog(p);
    EXPECT_EQ(1, owner_told.load());
    EXPECT_EQ(1u, logged(d->elements, QVGUI_MSG_END).size());
}

TEST_F(ThreadedPlayerTest, StoppingAStackDialogDirectlyTakesItOffTheStackWithoutStoppingItTwice)
{
    QVGUI_DIALOG *d = new_dialog();
    add(d, logging_proc, 0, 0, 100, 100);
    QVGUI_DIALOG_PLAYER *p = show_threaded(d);
    ASSERT_TRUE(qvgui_stop_dialog_thread(p));
    EXPECT_EQ(0, qvgui_get_active_dialogs()) << "the stack learnt of the stop";
    // Stopping the thread alone sends no QVGUI_MSG_END; only the later shutdown does.
    EXPECT_TRUE(logged(d->elements, QVGUI_MSG_END).empty()) << "the stopper shuts it down, not the stack";
    qvgui_shutdown_dialog(p);
    EXPECT_EQ(1u, logged(d->elements, QVGUI_MSG_END).size());
}

TEST_F(ThreadedPlayerTest, ACoveredThreadedDialogIdlesAndMissesKeysUntilResumed)
{
    QVGUI_DIALOG *below = new_dialog();
    add(below, logging_proc, 0, 0, 100, 100, QVGUI_D_SETFOCUS);
    QVGUI_DIALOG *cover = new_dialog();
    add(cover, logging_proc, 0, 0, 100, 100, QVGUI_D_SETFOCUS);
    QVGUI_DIALOG_PLAYER *p = show_threaded(below);
    // The cover is shown unthreaded on top, and input is moved to it, which pauses the threaded
    // dialog below.
    ASSERT_TRUE(qvgui_show_dialog(cover, queue, 0, nullptr));
    input.attach(top_player());
    ASSERT_TRUE(wait_until([&] { return p->paused; }));
    // Reset here so only idle calls made while paused are counted.
    idles = 0;
    input.key_char(ALLEGRO_KEY_X, 'x');
    // qvgui_logic handles the cover on this thread, so the character reaches the cover and not the
    // paused dialog.
    qvgui_logic();
    EXPECT_EQ(1u, logged(cover->elements, QVGUI_MSG_CHAR).size());
    ASSERT_TRUE(wait_until([] { return idles.load() > 0; })) << "a paused dialog thread idles its elements";
    qvgui_close_dialog(cover);
    // Closing the cover resumes the dialog below.
    ASSERT_TRUE(wait_until([&] { return !p->paused; }));
    input.key_char(ALLEGRO_KEY_Y, 'y');
    ASSERT_TRUE(wait_until([&] { return !logged(below->elements, QVGUI_MSG_CHAR).empty(); }));
    std::vector<Entry> chars = logged(below->elements, QVGUI_MSG_CHAR);
    // Only 'y' arrives: the 'x' typed while the dialog was paused was never delivered to it.
    ASSERT_EQ(1u, chars.size());
    EXPECT_EQ('y', chars[0].c);
}

TEST_F(ThreadedPlayerTest, ADialogThreadMayCloseAnotherThreadedDialogAndItself)
{
    QVGUI_DIALOG *other = new_dialog();
    add(other, logging_proc, 0, 0, 100, 100);
    QVGUI_DIALOG *d = new_dialog();
    QVGUI_ELEMENT *button = add(d, qvgui_push_button_proc, 0, 0, 40, 20, QVGUI_D_EXIT | QVGUI_D_SETFOCUS);
    button->dp2 = reinterpret_cast<void *>(close_other_callback);
    dialog_to_close = other;
    show_threaded(other);
    show_threaded(d);
    // Enter presses the focused button; its callback closes the other dialog from this dialog's
    // thread, then QVGUI_D_EXIT closes this dialog itself.
    input.press_key(ALLEGRO_KEY_ENTER, 13);
    EXPECT_EQ(QVGUI_EVENT_CLOSE, wait_close());
    EXPECT_TRUE(wait_until([] { return qvgui_get_active_dialogs() == 0; }));
    EXPECT_EQ(1u, logged(other->elements, QVGUI_MSG_END).size());
}

TEST_F(ThreadedPlayerTest, DrawingFromTheApplicationNeverSeesAHalfHandledEvent)
{
    QVGUI_DIALOG *d = new_dialog();
    // Forty elements at x 0 to 39, so pointer moves to i % 40 land on each of them in turn.
    for (int i = 0; i < 40; i++)
        add(d, two_field_proc, i, 0, 10, 10, i == 0 ? QVGUI_D_SETFOCUS : 0);
    torn_draws = 0;
    draws = 0;
    handled = 0;
    show_threaded(d);
    // An offscreen 64x64 target for the renders, with the previous target restored afterwards.
    ALLEGRO_BITMAP *target = al_create_bitmap(64, 64);
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP);
    al_set_target_bitmap(target);
    const int events = 3000;
    // Each round queues a character and a motion, then renders from this thread while the dialog
    // thread may still be handling earlier events.
    for (int i = 0; i < events; i++) {
        input.key_char(ALLEGRO_KEY_A, 'a' + i % 26);
        input.move(i % 40, 5);
        qvgui_render();
    }
    // All 3000 characters must be handled before the final render and the count of torn draws.
    EXPECT_TRUE(wait_until([&] { return handled.load() == events; }));
    qvgui_render();
    al_restore_state(&state);
    al_destroy_bitmap(target);
    EXPECT_GT(draws.load(), 0);
    EXPECT_EQ(0, torn_draws.load());
}

namespace {
QVGUI_DIALOG *own_dialog = nullptr;
int close_own_callback(QVGUI_ELEMENT *, void *)
{
    qvgui_close_dialog(own_dialog);
    callback_runs++;
    return 1;
}
} // namespace

TEST_F(ThreadedPlayerTest, AButtonMayCloseItsOwnThreadedDialog)
{
    QVGUI_DIALOG *d = new_dialog();
    // The logging element sits below the button, so its QVGUI_MSG_END shows when the dialog ended.
    add(d, logging_proc, 0, 30, 10, 10);
    QVGUI_ELEMENT *button = add(d, qvgui_push_button_proc, 0, 0, 40, 20, QVGUI_D_EXIT | QVGUI_D_SETFOCUS);
    button->dp2 = reinterpret_cast<void *>(close_own_callback);
    own_dialog = d;
    callback_runs = 0;
    show_threaded(d);
    input.press_key(ALLEGRO_KEY_ENTER, 13);
    EXPECT_TRUE(wait_until([] { return callback_runs.load() == 1 && qvgui_get_active_dialogs() == 0; }));
    EXPECT_TRUE(wait_until([&] { return logged(d->elements, QVGUI_MSG_END).size() == 1; }));
}

TEST_F(ThreadedPlayerTest, ACloseCallbackMayStopOrShutDownItsOwnPlayer)
{
    struct Case {
        const char *name;
        bool callback_shuts_down;
        bool outer_shuts_down;
    } cases[] = {
        {"callback stops, owner stops", false, false},
        {"callback stops, owner shuts down", false, true},
        {"callback shuts down, owner stops", true, false},
        {"callback shuts down, owner shuts down", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QVGUI_DIALOG *d = new_dialog();
        add(d, logging_proc, 0, 0, 100, 100);
        owner_told = 0;
        callback_shuts_down = c.callback_shuts_down;
        // The close callback needs own_player_to_end, which is set right after and before the
        // thread starts.
        QVGUI_DIALOG_PLAYER *p = qvgui_init_dialog(d->elements, -1, 0, nullptr, nullptr, ending_close_callback);
        ASSERT_NE(nullptr, p);
        own_player_to_end = p;
        ASSERT_TRUE(qvgui_start_dialog_thread(p));
        // Either the owner shuts down at once, or it stops the thread and, if the callback did not
        // already shut the player down, shuts it down itself.
        if (c.outer_shuts_down) {
            qvgui_shutdown_dialog(p);
        } else {
            EXPECT_TRUE(qvgui_stop_dialog_thread(p));
            // A player the callback only stopped is still the owner's.
            if (!c.callback_shuts_down) {
                EXPECT_EQ(nullptr, p->thread);
                qvgui_shutdown_dialog(p);
            }
        }
        EXPECT_EQ(1, owner_told.load()) << "the owner is told once";
        EXPECT_EQ(1u, logged(d->elements, QVGUI_MSG_END).size()) << "the dialog ends once";
    }
    own_player_to_end = nullptr;
}
