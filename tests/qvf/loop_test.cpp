// The main loop: ticks, frames, the program's event handler, the deferred
// call, the loop's rest and the state stack. The loop runs on a queue fed by
// a user event source: the tests post timer events, pointer moves and events
// of their own, and read time from a clock they move themselves, so nothing
// here depends on how fast the machine is. The loop's timer never ticks by
// itself (once in 1000 s); the tests only look at whether it is started.
#include "qvf/qvf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A user event the handler turns into a timer tick (when forward_timer), and
// one it only counts.
const ALLEGRO_EVENT_TYPE USER_TICK = 1024, USER_OTHER = 1025;

std::string trace;
int events_seen = 0;
bool forward_timer = true;
int quit_after_events = 0;
// Quit once an event (or a tick) leaves the queue empty: qvf_run then
// returns after taking everything the test posted.
bool quit_when_drained = false;
// Note in the trace when the loop's timer was started ("(on)") or stopped
// ("(off)") since the last event or tick.
bool note_timer = false;
int timer_seen = -1;

double test_now = 0;
double test_clock(void) { return test_now; }

void note_timer_state(void)
{
    if (!note_timer)
        return;
    const int on = al_get_timer_started(qvf_timer) ? 1 : 0;
    if (on != timer_seen)
        trace += on ? "(on)" : "(off)";
    timer_seen = on;
}

void quit_if_drained(void)
{
    if (quit_when_drained && al_is_event_queue_empty(qvf_queue))
        qvf_quit = true;
}

void logic(void *)
{
    note_timer_state();
    trace += "L";
    quit_if_drained();
}

void render(void *) { trace += "R"; }

void handler(ALLEGRO_EVENT *event, void *data)
{
    EXPECT_EQ(data, &trace);
    events_seen++;
    note_timer_state();
    if (event->type == USER_TICK) {
        if (forward_timer) {
            ALLEGRO_EVENT tick;
            memset(&tick, 0, sizeof(tick));
            tick.type = ALLEGRO_EVENT_TIMER;
            qvf_event_handler(&tick);
        }
    } else {
        if (event->type == ALLEGRO_EVENT_MOUSE_AXES)
            trace += "m";
        qvf_event_handler(event);
    }
    if (events_seen == quit_after_events)
        qvf_quit = true;
    quit_if_drained();
}

class Loop : public testing::Test {
protected:
    ALLEGRO_EVENT_SOURCE source;
    double saved_interval = 0;

    void SetUp() override
    {
        trace.clear();
        events_seen = 0;
        forward_timer = true;
        quit_after_events = 0;
        quit_when_drained = false;
        note_timer = false;
        timer_seen = -1;
        qvf_quit = false;
        qvf_need_redraw = false;
        qvf_settle_ticks = 0; // no window settles unless a test says so
        saved_interval = qvf_redraw_interval;
        qvf_redraw_interval = 0; // no keep-alive frame unless a test says so
        qvf_idle_proc = nullptr;
        qvf_first_frame_at_once = false;
        qvf_pointer_moves_redraw = true;
        test_now = 0;
        qvf_time_proc = test_clock;
        qvf_display = al_create_display(64, 64);
        ASSERT_NE(qvf_display, nullptr) << "the loop tests need an X display";
        qvf_queue = al_create_event_queue();
        qvf_timer = al_create_timer(1000.0);
        al_init_user_event_source(&source);
        al_register_event_source(qvf_queue, &source);
        qvf_logic_proc = logic;
        qvf_render_proc = render;
        qvf_user_data = &trace;
        qvf_set_event_handler(handler);
        // Every test begins right after an event, with a frame shown at time
        // 0 and no frames owed.
        post(USER_OTHER);
        run_until_drained();
        qvf_render(true);
        qvf_redraw_ticks = 0;
        trace.clear();
        events_seen = 0;
    }

    void TearDown() override
    {
        qvf_set_event_handler(nullptr);
        qvf_logic_proc = nullptr; // no test after this one runs these
        qvf_render_proc = nullptr;
        qvf_idle_proc = nullptr;
        qvf_time_proc = al_get_time;
        qvf_redraw_interval = saved_interval;
        qvf_pointer_moves_redraw = true;
        qvf_redraw_ticks = 0;
        memset(qvf_key, 0, sizeof(qvf_key));
        memset(qvf_mouse_button, 0, sizeof(qvf_mouse_button));
        al_destroy_user_event_source(&source);
        al_destroy_event_queue(qvf_queue);
        al_destroy_timer(qvf_timer);
        qvf_queue = nullptr;
        qvf_timer = nullptr;
        al_destroy_display(qvf_display);
        qvf_display = nullptr;
    }

    void post(ALLEGRO_EVENT_TYPE type, int count = 1)
    {
        for (int i = 0; i < count; i++) {
            ALLEGRO_EVENT e;
            memset(&e, 0, sizeof(e));
            e.type = type;
            al_emit_user_event(&source, &e, nullptr);
        }
    }

    void post_move(int x)
    {
        ALLEGRO_EVENT e;
        memset(&e, 0, sizeof(e));
        e.type = ALLEGRO_EVENT_MOUSE_AXES;
        e.mouse.x = x;
        e.mouse.y = 5;
        al_emit_user_event(&source, &e, nullptr);
    }

    void post_key(ALLEGRO_EVENT_TYPE type, int keycode)
    {
        ALLEGRO_EVENT e;
        memset(&e, 0, sizeof(e));
        e.type = type;
        e.keyboard.keycode = keycode;
        al_emit_user_event(&source, &e, nullptr);
    }

    // Runs the loop until it has taken every event posted.
    void run_until_drained()
    {
        quit_when_drained = true;
        qvf_quit = false;
        qvf_run();
        quit_when_drained = false;
        qvf_quit = false;
    }

    // Timer events, each taken on its own: each may bring its frame.
    void take_ticks(int count)
    {
        for (int i = 0; i < count; i++) {
            post(ALLEGRO_EVENT_TIMER);
            run_until_drained();
        }
    }
};

TEST_F(Loop, QueuedTicksRunTheLogicBeforeOneFrame)
{
    post(USER_TICK, 2);
    quit_after_events = 2;
    qvf_run();
    EXPECT_EQ(trace, "LLR") << "two ticks, then one frame once the queue drained";
    EXPECT_FALSE(qvf_need_redraw);
    EXPECT_EQ(events_seen, 2);
}

TEST_F(Loop, TheFirstFrameCanComeBeforeAnyTick)
{
    // With frames still owed (as after start-up), the loop may begin with a
    // tick and its frame instead of waiting for the timer's first tick; the
    // event that follows brings its own tick and frame.
    qvf_redraw_ticks = 2;
    qvf_first_frame_at_once = true;
    post(USER_TICK);
    quit_after_events = 1;
    qvf_run();
    EXPECT_EQ(trace, "LRLR");
    qvf_redraw_ticks = 0;
    trace.clear();
    post(USER_TICK);
    events_seen = 0;
    qvf_quit = false;
    qvf_run();
    qvf_first_frame_at_once = false;
    EXPECT_EQ(trace, "LR") << "no frames owed: the loop waits for its event";
}

TEST_F(Loop, FrameWaitsForTheQueueToDrain)
{
    // The handler quits on the first event while a second one waits: the
    // logic ran, but no frame was shown because the queue was not empty.
    post(USER_TICK, 2);
    quit_after_events = 1;
    qvf_run();
    EXPECT_EQ(trace, "L");
    EXPECT_TRUE(qvf_need_redraw);
}

TEST_F(Loop, HandlerThatDoesNotForwardStopsTheLogic)
{
    forward_timer = false;
    post(USER_TICK, 3);
    quit_after_events = 3;
    qvf_run();
    EXPECT_EQ(trace, "");
    EXPECT_FALSE(qvf_need_redraw);
}

intptr_t called_with = 0;
int calls = 0;
void deferred(intptr_t value)
{
    called_with = value;
    calls++;
}

TEST_F(Loop, DeferredCallRunsOnceBeforeTheNextWait)
{
    calls = 0;
    EXPECT_TRUE(qvf_queue_call(deferred, 42));
    EXPECT_FALSE(qvf_queue_call(deferred, 7)) << "a second call while one is pending is dropped";
    post(USER_TICK, 2);
    quit_after_events = 2;
    qvf_run();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(called_with, 42);
    EXPECT_EQ(qvf_queued_call_proc, nullptr);
    EXPECT_TRUE(qvf_queue_call(deferred, 7));
    qvf_queued_call_proc = nullptr;
}

// A call queued by the first tick's logic, which posts the loop's next event.
ALLEGRO_EVENT_SOURCE *call_source = nullptr;
void call_posting_a_tick(intptr_t)
{
    trace += "D";
    ALLEGRO_EVENT e;
    memset(&e, 0, sizeof(e));
    e.type = ALLEGRO_EVENT_TIMER;
    al_emit_user_event(call_source, &e, nullptr);
}

void logic_queueing_a_call(void *data)
{
    logic(data);
    if (trace == "L")
        qvf_queue_call(call_posting_a_tick, 0);
}

TEST_F(Loop, DeferredCallRunsAfterTheEventAndItsFrame)
{
    // The call runs right after the event that queued it was handled and
    // its frame drawn, before the loop waits for the next event (which the
    // call itself posts here).
    call_source = &source;
    qvf_logic_proc = logic_queueing_a_call;
    qvf_redraw_ticks = 1;
    post(ALLEGRO_EVENT_TIMER);
    quit_after_events = 2;
    qvf_run();
    EXPECT_EQ(trace, "LRDLR") << "the call owes frames, like an event";
    EXPECT_EQ(qvf_queued_call_proc, nullptr);
}

TEST_F(Loop, RenderWithoutFlipKeepsTheRedrawFlag)
{
    qvf_need_redraw = true;
    qvf_render(false);
    EXPECT_TRUE(qvf_need_redraw);
    qvf_render(true);
    EXPECT_FALSE(qvf_need_redraw);
    EXPECT_EQ(trace, "RR");
    qvf_halted = 2;
    qvf_render(true);
    EXPECT_EQ(trace, "RR") << "no drawing while halted";
    qvf_halted = 0;
}

void halting_handler(ALLEGRO_EVENT *event, void *data)
{
    if (event->type == USER_OTHER) {
        // What the handler of a halt-drawing event leaves behind.
        al_stop_timer(qvf_timer);
        qvf_halted = 1;
    }
    handler(event, data);
}

TEST_F(Loop, AHaltIsAcknowledgedAndTheLoopLeavesTheTimerStopped)
{
    qvf_idle_proc = [](void *) { return true; };
    take_ticks(30);
    ASSERT_TRUE(qvf_may_sleep());
    trace.clear();
    qvf_set_event_handler(halting_handler);
    note_timer = true;
    post(USER_OTHER);
    post(ALLEGRO_EVENT_TIMER); // queued before the halt
    run_until_drained();
    EXPECT_EQ(qvf_halted, 2) << "acknowledged after the handler returned";
    EXPECT_EQ(trace, "(off)L") << "halted, the loop did not start the timer again";
    EXPECT_FALSE(qvf_may_sleep()) << "a halted program is not at rest";
    qvf_halted = 0;
}

// Asks for one frame at the third tick.
int ticks_run = 0;
void logic_asking_at_tick_3(void *data)
{
    logic(data);
    if (++ticks_run == 3)
        qvf_request_redraw();
}

TEST_F(Loop, IdleTicksDrawNothingAndARequestDrawsOneFrame)
{
    qvf_logic_proc = logic_asking_at_tick_3;
    ticks_run = 0;
    take_ticks(40);
    EXPECT_EQ(trace, "LLLR" + std::string(37, 'L'));
}

TEST_F(Loop, AnEventOtherThanATickDrawsTheFramesAfterTheNextTicks)
{
    // The handler turns each user event into a tick, so every tick here
    // follows an event of its own: each is followed by a frame once the queue
    // is empty, and QVF_REDRAW_TICKS ticks more would be too.
    post(USER_TICK);
    quit_after_events = 1;
    qvf_run();
    EXPECT_EQ(trace, "LR");
    EXPECT_EQ(qvf_redraw_ticks, QVF_REDRAW_TICKS - 1);
    trace.clear();
    take_ticks(4);
    EXPECT_EQ(trace, "LRLRLL") << "frames for the event's tick and the two ticks after it";
}

TEST_F(Loop, ATickDrawsOnceTheKeepAliveIntervalWentByWithoutAFrame)
{
    // Nothing changes, yet a frame comes qvf_redraw_interval after the last
    // one, in case the desktop lost the window's contents without a word.
    qvf_redraw_interval = 1;
    std::vector<int> frames;
    for (int i = 1; i <= 25; i++) {
        test_now = i * 0.125;
        trace.clear();
        take_ticks(1);
        if (trace == "LR")
            frames.push_back(i);
    }
    EXPECT_EQ(frames, (std::vector<int>{8, 16, 24})) << "a frame 1 s after the last one, and none sooner";
}

bool at_rest(void *) { return true; }
bool busy(void *) { return false; }

TEST_F(Loop, AProgramAtRestStopsTheTimerAfterThirtyQuietTicksAndDrawsOnlyToKeepThePicture)
{
    qvf_idle_proc = at_rest;
    qvf_redraw_interval = 5;
    note_timer = true;
    take_ticks(29);
    EXPECT_FALSE(qvf_may_sleep()) << "after 29 quiet ticks";
    take_ticks(2);
    EXPECT_EQ(trace, "(on)" + std::string(30, 'L') + "(off)L")
        << "the timer stopped after the 30th quiet tick; a tick still queued is taken";

    // Asleep with an empty queue, the loop waits until the keep-alive frame
    // is due by the clock, then draws it at once, with a tick of its own,
    // and sleeps on.
    trace.clear();
    test_now = 5;
    ASSERT_TRUE(qvf_may_sleep());
    run_until_drained(); // the keep-alive tick quits
    EXPECT_EQ(trace, "LR");
    EXPECT_FALSE(al_get_timer_started(qvf_timer));
    EXPECT_TRUE(qvf_may_sleep()) << "the keep-alive frame does not wake the loop";

    // Events before the next one is due bring no frame.
    trace.clear();
    test_now = 9.9;
    post(ALLEGRO_EVENT_TIMER);
    run_until_drained();
    EXPECT_EQ(trace, "L");
    test_now = 10;
    run_until_drained();
    EXPECT_EQ(trace, "LLR") << "due 5 s after the last frame";
}

TEST_F(Loop, FramesTheProgramAsksForItselfDoNotKeepItFromResting)
{
    // As the editor does while the pointer crosses the canvas: a frame asked
    // for on every other tick. The loop still counts the ticks as quiet and
    // may sleep after 30 of them; frames for an event do not count.
    qvf_idle_proc = at_rest;
    struct Asking {
        static void logic(void *data)
        {
            std::string *t = static_cast<std::string *>(data);
            t->append("L");
            if (t->size() % 2 == 0)
                qvf_request_redraw();
        }
    };
    qvf_logic_proc = Asking::logic;
    qvf_redraw_ticks = 1; // a frame for an event, not asked for by the program
    ALLEGRO_EVENT tick;
    memset(&tick, 0, sizeof(tick));
    tick.type = ALLEGRO_EVENT_TIMER;
    int frames = 0;
    qvf_event_handler(&tick);
    ASSERT_TRUE(qvf_need_redraw);
    qvf_render(true);
    for (int i = 0; i < 29; i++) {
        qvf_event_handler(&tick);
        if (qvf_need_redraw) {
            frames++;
            qvf_render(true);
        }
        EXPECT_FALSE(qvf_may_sleep()) << "after " << i + 1 << " ticks since the frame for the event";
    }
    qvf_event_handler(&tick);
    if (qvf_need_redraw) {
        frames++;
        qvf_render(true);
    }
    EXPECT_TRUE(qvf_may_sleep()) << "after 30 ticks with only frames the program asked for";
    EXPECT_GE(frames, 15);
}

// A program that follows the pointer itself: it draws the 10-pixel cell the
// pointer is in, and is at rest while the pointer stays in the cell drawn.
int drawn_cell = 0;
bool at_rest_in_drawn_cell(void *) { return qvf_real_mouse_x / 10 == drawn_cell; }
void cell_logic(void *data)
{
    logic(data);
    if (qvf_real_mouse_x / 10 != drawn_cell)
        qvf_request_redraw();
}
void cell_render(void *data)
{
    drawn_cell = qvf_real_mouse_x / 10;
    render(data);
}

TEST_F(Loop, AtRestPointerMovesWakeTheTimerOnlyWhenTheProgramMustDrawAndBringATickAtMost)
{
    qvf_pointer_moves_redraw = false;
    qvf_real_mouse_x = 0;
    drawn_cell = 0;
    qvf_idle_proc = at_rest_in_drawn_cell;
    qvf_logic_proc = cell_logic;
    qvf_render_proc = cell_render;
    take_ticks(30);
    ASSERT_TRUE(qvf_may_sleep());
    trace.clear();
    note_timer = true;
    timer_seen = -1;

    // Within the cell drawn: the loop sleeps on, and the moves run no tick.
    post_move(3);
    post_move(7);
    run_until_drained();
    EXPECT_EQ(trace, "(off)mm");
    // Into other cells: the timer starts, and however many moves come before
    // its tick, they bring that one tick and its frame.
    post_move(15);
    post_move(25);
    post_move(38);
    run_until_drained();
    EXPECT_EQ(trace, "(off)mm" "m(on)mm");
    EXPECT_EQ(qvf_redraw_ticks, 0) << "the moves themselves owe no frames";
    post(ALLEGRO_EVENT_TIMER);
    run_until_drained();
    EXPECT_EQ(trace, "(off)mm" "m(on)mm" "LR");
    EXPECT_EQ(drawn_cell, 3);
    // The frame was asked for by the program: the loop sleeps again at once.
    EXPECT_TRUE(qvf_may_sleep());
    post_move(39);
    run_until_drained();
    EXPECT_EQ(trace, "(off)mm" "m(on)mm" "LR" "(off)m");
}

TEST_F(Loop, AtRestAKeyWakesTheTimerAndOwesFrames)
{
    qvf_idle_proc = at_rest;
    take_ticks(30);
    ASSERT_TRUE(qvf_may_sleep());
    trace.clear();
    note_timer = true;
    timer_seen = -1;
    post_key(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_A);
    post_key(ALLEGRO_EVENT_KEY_UP, ALLEGRO_KEY_A);
    run_until_drained();
    EXPECT_EQ(qvf_redraw_ticks, QVF_REDRAW_TICKS - 1) << "the release ran a tick first, which drew";
    EXPECT_EQ(trace, "(off)(on)LR");
    take_ticks(2);
    EXPECT_EQ(trace, "(off)(on)LR" "LRLR");
    take_ticks(29);
    EXPECT_FALSE(qvf_may_sleep()) << "29 quiet ticks after the last frame for the key";
    take_ticks(1);
    EXPECT_TRUE(qvf_may_sleep());
}

TEST_F(Loop, SleepsOnlyWhenNothingIsHeldPendingOrBusy)
{
    // Half a second of quiet ticks first (ticks that bring no frame), counted
    // from a tick with a frame.
    ALLEGRO_EVENT tick;
    memset(&tick, 0, sizeof(tick));
    tick.type = ALLEGRO_EVENT_TIMER;
    qvf_logic_proc = nullptr;
    qvf_idle_proc = at_rest;
    qvf_redraw_ticks = 1;
    qvf_event_handler(&tick);
    qvf_need_redraw = false;
    for (int i = 0; i < 29; i++)
        qvf_event_handler(&tick);
    EXPECT_FALSE(qvf_may_sleep()) << "after 29 quiet ticks";
    qvf_event_handler(&tick);
    EXPECT_TRUE(qvf_may_sleep()) << "after 30 quiet ticks";

    struct Case {
        const char *what;
        std::function<void()> set, undo;
    };
    const Case cases[] = {
        {"a key held", [] { qvf_key[ALLEGRO_KEY_A] = true; }, [] { qvf_key[ALLEGRO_KEY_A] = false; }},
        {"a button held", [] { qvf_mouse_button[1] = true; }, [] { qvf_mouse_button[1] = false; }},
        {"a touch", [] { qvf_touch[3].active = true; }, [] { qvf_touch[3].active = false; }},
        {"frames to draw", [] { qvf_redraw_ticks = 1; }, [] { qvf_redraw_ticks = 0; }},
        {"a frame pending", [] { qvf_need_redraw = true; }, [] { qvf_need_redraw = false; }},
        {"a deferred call", [] { qvf_queue_call(deferred, 1); }, [] { qvf_queued_call_proc = nullptr; }},
        {"the program busy", [] { qvf_idle_proc = busy; }, [] { qvf_idle_proc = at_rest; }},
        {"no idle procedure", [] { qvf_idle_proc = nullptr; }, [] { qvf_idle_proc = at_rest; }},
        {"drawing halted", [] { qvf_halted = 2; }, [] { qvf_halted = 0; }},
        {"a window settling", [] { qvf_settle_ticks = 1; }, [] { qvf_settle_ticks = 0; }},
    };
    for (const Case &c : cases) {
        c.set();
        EXPECT_FALSE(qvf_may_sleep()) << c.what;
        c.undo();
        EXPECT_TRUE(qvf_may_sleep()) << "after " << c.what;
    }

    // A press released before a tick saw it is still to be seen.
    ALLEGRO_EVENT key;
    memset(&key, 0, sizeof(key));
    key.keyboard.keycode = ALLEGRO_KEY_B;
    key.type = ALLEGRO_EVENT_KEY_DOWN;
    qvf_event_handler(&key);
    key.type = ALLEGRO_EVENT_KEY_UP;
    qvf_event_handler(&key);
    EXPECT_FALSE(qvf_may_sleep()) << "a press no tick has seen";
}

TEST_F(Loop, AResizedWindowGetsFramesOftenAtFirstThenNowAndThenUntilItSettles)
{
    // The desktop may change a resized window without a word for a while:
    // frames come on every tick at first and never far apart, but they are
    // not a frame on every tick, and the loop does not sleep meanwhile.
    qvf_logic_proc = nullptr;
    qvf_idle_proc = at_rest;
    ALLEGRO_EVENT resize;
    memset(&resize, 0, sizeof(resize));
    resize.type = ALLEGRO_EVENT_DISPLAY_RESIZE;
    resize.display.source = qvf_display;
    resize.display.width = al_get_display_width(qvf_display);
    resize.display.height = al_get_display_height(qvf_display);
    qvf_event_handler(&resize);
    qvf_redraw_ticks = 0; // leave out the frames the event itself brings
    ALLEGRO_EVENT tick;
    memset(&tick, 0, sizeof(tick));
    tick.type = ALLEGRO_EVENT_TIMER;
    std::vector<int> frames;
    int ticks = 0;
    for (; ticks < 1000 && qvf_settle_ticks > 0; ticks++) {
        EXPECT_FALSE(qvf_may_sleep()) << "tick " << ticks << " of a settling window";
        qvf_event_handler(&tick);
        if (qvf_need_redraw)
            frames.push_back(ticks);
        qvf_need_redraw = false;
    }
    EXPECT_GE(ticks, 60) << "the window had less than a second to settle";
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[0], 0);
    EXPECT_EQ(frames[1], 1);
    EXPECT_EQ(frames[2], 2);
    for (size_t i = 1; i < frames.size(); i++)
        EXPECT_LE(frames[i] - frames[i - 1], 6) << "no frame from tick " << frames[i - 1] << " to " << frames[i];
    EXPECT_GE(ticks - frames.back(), 1);
    EXPECT_LE(ticks - frames.back(), 6) << "the last ticks of settling brought no frame";
    EXPECT_LE(frames.size() * 3, static_cast<size_t>(ticks)) << "a frame on most ticks while settling";
    for (int i = 0; i < 30; i++) {
        qvf_event_handler(&tick);
        EXPECT_FALSE(qvf_need_redraw) << "a frame " << i + 1 << " ticks after settling";
    }
    EXPECT_TRUE(qvf_may_sleep()) << "after settling and 30 quiet ticks";
}

TEST(PointerMoves, BringFramesUnlessTheProgramFollowsThePointerItself)
{
    struct Case {
        const char *what;
        bool moves_redraw;
        ALLEGRO_EVENT_TYPE type;
        int held_button; // -1: none
        bool left_to_program;
    };
    const Case cases[] = {
        {"a move, by default", true, ALLEGRO_EVENT_MOUSE_AXES, -1, false},
        {"a move, the program follows the pointer", false, ALLEGRO_EVENT_MOUSE_AXES, -1, true},
        {"a drag with the first button", false, ALLEGRO_EVENT_MOUSE_AXES, 0, false},
        {"a drag with the third button", false, ALLEGRO_EVENT_MOUSE_AXES, 2, false},
        {"a press", false, ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, -1, false},
        {"the pointer entering the window", false, ALLEGRO_EVENT_MOUSE_ENTER_DISPLAY, -1, false},
        {"a key", false, ALLEGRO_EVENT_KEY_DOWN, -1, false},
    };
    const bool saved = qvf_pointer_moves_redraw;
    for (const Case &c : cases) {
        memset(qvf_mouse_button, 0, sizeof(qvf_mouse_button));
        if (c.held_button >= 0)
            qvf_mouse_button[c.held_button] = true;
        qvf_pointer_moves_redraw = c.moves_redraw;
        ALLEGRO_EVENT e;
        memset(&e, 0, sizeof(e));
        e.type = c.type;
        EXPECT_EQ(qvf_pointer_move_left_to_program(&e), c.left_to_program) << c.what;
    }
    qvf_pointer_moves_redraw = saved;
    memset(qvf_mouse_button, 0, sizeof(qvf_mouse_button));
}

TEST(StateStack, HoldsSixteenStates)
{
    ALLEGRO_BITMAP *a = al_create_bitmap(4, 4);
    ALLEGRO_BITMAP *b = al_create_bitmap(4, 4);
    al_set_target_bitmap(a);
    EXPECT_FALSE(qvf_pop_state());
    ASSERT_TRUE(qvf_push_state(ALLEGRO_STATE_TARGET_BITMAP));
    al_set_target_bitmap(b);
    for (int i = 1; i < QVF_MAX_STATES; i++)
        ASSERT_TRUE(qvf_push_state(ALLEGRO_STATE_TARGET_BITMAP)) << i;
    EXPECT_FALSE(qvf_push_state(ALLEGRO_STATE_TARGET_BITMAP));
    for (int i = 1; i < QVF_MAX_STATES; i++)
        ASSERT_TRUE(qvf_pop_state());
    EXPECT_EQ(al_get_target_bitmap(), b);
    ASSERT_TRUE(qvf_pop_state());
    EXPECT_EQ(al_get_target_bitmap(), a);
    EXPECT_FALSE(qvf_pop_state());
    al_set_target_bitmap(nullptr);
    al_destroy_bitmap(a);
    al_destroy_bitmap(b);
}

} // namespace
