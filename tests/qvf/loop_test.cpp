// The main loop: ticks, frames, the program's event handler, the deferred
// call and the state stack. The loop runs on a queue fed by a user event
// source; a program handler turns each user event into a timer event.
#include "qvf/qvf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string trace;
int events_seen = 0;
bool forward_timer = true;
int quit_after_events = 0;

void logic(void *) { trace += "L"; }
void render(void *) { trace += "R"; }

void handler(ALLEGRO_EVENT *event, void *data)
{
    EXPECT_EQ(data, &trace);
    events_seen++;
    if (forward_timer && event->type == 1024) {
        ALLEGRO_EVENT tick;
        memset(&tick, 0, sizeof(tick));
        tick.type = ALLEGRO_EVENT_TIMER;
        qvf_event_handler(&tick);
    }
    if (events_seen == quit_after_events)
        qvf_quit = true;
}

class Loop : public testing::Test {
protected:
    ALLEGRO_EVENT_SOURCE source;

    void SetUp() override
    {
        trace.clear();
        events_seen = 0;
        forward_timer = true;
        qvf_quit = false;
        qvf_need_redraw = false;
        qvf_settle_ticks = 0; // no window settles unless a test says so
        qvf_display = al_create_display(64, 64);
        ASSERT_NE(qvf_display, nullptr) << "the loop tests need an X display";
        qvf_queue = al_create_event_queue();
        qvf_timer = al_create_timer(1000.0); // never ticks during the test
        al_init_user_event_source(&source);
        al_register_event_source(qvf_queue, &source);
        qvf_logic_proc = logic;
        qvf_render_proc = render;
        qvf_user_data = &trace;
    }

    void TearDown() override
    {
        qvf_set_event_handler(nullptr);
        qvf_logic_proc = nullptr; // no test after this one runs these
        qvf_render_proc = nullptr;
        al_destroy_user_event_source(&source);
        al_destroy_event_queue(qvf_queue);
        al_destroy_timer(qvf_timer);
        qvf_queue = nullptr;
        qvf_timer = nullptr;
        al_destroy_display(qvf_display);
        qvf_display = nullptr;
    }

    // Puts a timer that ticks every `seconds` in place of the one that never
    // does; false when it could not be made.
    bool tick_every(double seconds)
    {
        al_destroy_timer(qvf_timer);
        qvf_timer = al_create_timer(seconds);
        if (!qvf_timer)
            return false;
        al_register_event_source(qvf_queue, al_get_timer_event_source(qvf_timer));
        return true;
    }

    // Runs the loop, with ticks every `seconds`, for a program that follows
    // the pointer itself (pointer_logic) and is at rest, as `idle` says,
    // which also sends the moves.
    void run_following_the_pointer(double seconds, QVF_IDLE_PROC idle);

    void emit(int count)
    {
        for (int i = 0; i < count; i++) {
            ALLEGRO_EVENT e;
            memset(&e, 0, sizeof(e));
            e.user.type = 1024;
            al_emit_user_event(&source, &e, nullptr);
        }
    }
};

TEST_F(Loop, QueuedTicksRunTheLogicBeforeOneFrame)
{
    qvf_set_event_handler(handler);
    emit(2);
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
    qvf_set_event_handler(handler);
    qvf_redraw_ticks = 2;
    qvf_first_frame_at_once = true;
    emit(1);
    quit_after_events = 1;
    qvf_run();
    qvf_first_frame_at_once = false;
    EXPECT_EQ(trace, "LRLR");
    qvf_redraw_ticks = 0;
    trace.clear();
    qvf_first_frame_at_once = true;
    emit(1);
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
    qvf_set_event_handler(handler);
    emit(2);
    quit_after_events = 1;
    qvf_run();
    EXPECT_EQ(trace, "L");
    EXPECT_TRUE(qvf_need_redraw);
}

TEST_F(Loop, HandlerThatDoesNotForwardStopsTheLogic)
{
    forward_timer = false;
    qvf_set_event_handler(handler);
    emit(3);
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
    qvf_set_event_handler(handler);
    emit(2);
    quit_after_events = 2;
    qvf_run();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(called_with, 42);
    EXPECT_EQ(qvf_queued_call_proc, nullptr);
    EXPECT_TRUE(qvf_queue_call(deferred, 7));
    qvf_queued_call_proc = nullptr;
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

// Logic for a real timer: asks for one frame at tick 3 and stops once that
// frame was shown and 40 ticks went by (or after 400 ticks at most).
int ticks_run = 0;
void ticking_logic(void *data)
{
    ticks_run++;
    if (ticks_run == 3)
        qvf_request_redraw();
    if ((ticks_run >= 40 && !qvf_need_redraw) || ticks_run >= 400)
        qvf_quit = true;
    static_cast<std::string *>(data)->append("L");
}

TEST_F(Loop, IdleTicksDrawNothingAndARequestDrawsOneFrame)
{
    ASSERT_TRUE(tick_every(0.002));
    qvf_logic_proc = ticking_logic;
    ticks_run = 0;
    qvf_redraw_ticks = 0; // the first frames of the program are behind it
    const double interval = qvf_redraw_interval;
    qvf_redraw_interval = 0; // no frame just because time went by
    qvf_run();
    qvf_redraw_interval = interval;
    al_stop_timer(qvf_timer);
    EXPECT_GE(ticks_run, 40);
    EXPECT_LT(ticks_run, 400) << "the requested frame was never shown";
    EXPECT_EQ(std::count(trace.begin(), trace.end(), 'R'), 1) << "only the requested frame: " << trace;
}

TEST_F(Loop, AnEventOtherThanATickDrawsTheFramesAfterTheNextTicks)
{
    // The handler turns each user event into a tick, so every tick here
    // follows an event of its own: each is followed by a frame once the queue
    // is empty, and QVF_REDRAW_TICKS ticks more would be too.
    qvf_set_event_handler(handler);
    qvf_redraw_ticks = 0;
    emit(1);
    quit_after_events = 1;
    qvf_run();
    EXPECT_EQ(trace, "LR");
    EXPECT_EQ(qvf_redraw_ticks, QVF_REDRAW_TICKS - 1);
}

TEST_F(Loop, AnIdleLoopStillDrawsOnceInAWhile)
{
    // Nothing changes, yet a frame comes after qvf_redraw_interval seconds,
    // in case the desktop lost the window's contents without a word.
    ASSERT_TRUE(tick_every(0.002));
    const double interval = qvf_redraw_interval;
    qvf_redraw_interval = 0.05;
    qvf_redraw_ticks = 0;
    qvf_render(true); // the last frame is now
    trace.clear();
    struct Stop {
        static void logic(void *data)
        {
            std::string *t = static_cast<std::string *>(data);
            t->append("L");
            if (t->find('R') != std::string::npos || t->size() > 20000)
                qvf_quit = true;
        }
    };
    qvf_logic_proc = Stop::logic;
    const double start = al_get_time();
    qvf_run();
    const double elapsed = al_get_time() - start;
    qvf_redraw_interval = interval;
    al_stop_timer(qvf_timer);
    ASSERT_NE(trace.find('R'), std::string::npos) << "no frame came at all";
    EXPECT_GE(elapsed, 0.05) << "the frame came before the interval was over";
}

bool at_rest(void *) { return true; }
bool busy(void *) { return false; }

// Logic that counts the ticks between frames and stops after the third frame.
std::vector<int> ticks_between_frames;
void counting_logic(void *data)
{
    std::string *t = static_cast<std::string *>(data);
    if (ticks_between_frames.empty() || t->back() == 'R')
        ticks_between_frames.push_back(0);
    ticks_between_frames.back()++;
    t->append("L");
    if (std::count(t->begin(), t->end(), 'R') >= 3)
        qvf_quit = true;
}

TEST_F(Loop, AProgramAtRestTakesNoTicksUntilTheNextFrameIsDue)
{
    // Ticks every 2 ms, a frame every 0.5 s to keep the picture: a loop that
    // never sleeps would take some 250 ticks between two frames; one that
    // sleeps takes the quiet ticks before it sleeps (30, and those still
    // queued when the timer stopped).
    ASSERT_TRUE(tick_every(0.002));
    const double interval = qvf_redraw_interval;
    qvf_redraw_interval = 0.5;
    qvf_redraw_ticks = 0;
    qvf_idle_proc = at_rest;
    qvf_logic_proc = counting_logic;
    ticks_between_frames.clear();
    qvf_render(true);
    trace = "R";
    const double start = al_get_time();
    qvf_run();
    const double elapsed = al_get_time() - start;
    qvf_idle_proc = nullptr;
    qvf_redraw_interval = interval;
    al_stop_timer(qvf_timer);
    ASSERT_EQ(ticks_between_frames.size(), 3u) << trace;
    EXPECT_GE(elapsed, 1.0) << "the frames came before they were due";
    for (size_t i = 0; i < ticks_between_frames.size(); i++)
        EXPECT_LE(ticks_between_frames[i], 125) << "after frame " << i + 1 << ": the loop kept ticking at rest";
}

TEST_F(Loop, FramesTheProgramAsksForItselfDoNotKeepItFromResting)
{
    // As the editor does while the pointer crosses the canvas: a frame asked
    // for on every other tick. The loop still counts the ticks as quiet and
    // may sleep after 30 of them; frames for an event do not count.
    const double interval = qvf_redraw_interval;
    qvf_redraw_interval = 0;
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
    qvf_idle_proc = nullptr;
    qvf_redraw_interval = interval;
}

// A program at rest that follows the pointer itself: when the loop asks it
// whether it is at rest, it puts the next of three pointer moves on the
// queue; after the third has been seen it quits, with an event to wake the
// loop.
ALLEGRO_EVENT_SOURCE *move_source = nullptr;
int moves_sent = 0;
int pointer_seen = -1;
bool at_rest_sending_moves(void *)
{
    ALLEGRO_EVENT event;
    memset(&event, 0, sizeof(event));
    if (moves_sent < 3) {
        event.type = ALLEGRO_EVENT_MOUSE_AXES;
        event.mouse.x = ++moves_sent * 10;
        event.mouse.y = 5;
        al_emit_user_event(move_source, &event, nullptr);
    } else if (pointer_seen == 30 && !qvf_quit) {
        qvf_quit = true;
        event.type = 1024;
        al_emit_user_event(move_source, &event, nullptr);
    }
    return true;
}

// Notes where each tick saw the pointer and whether the timer was running,
// and asks for a frame when the pointer moved.
void pointer_logic(void *data)
{
    std::string *t = static_cast<std::string *>(data);
    if (qvf_real_mouse_x != pointer_seen) {
        pointer_seen = qvf_real_mouse_x;
        *t += "(" + std::to_string(pointer_seen) + (al_get_timer_started(qvf_timer) ? " timer)" : ")");
        qvf_request_redraw();
    }
}

void Loop::run_following_the_pointer(double seconds, QVF_IDLE_PROC idle)
{
    ASSERT_TRUE(tick_every(seconds));
    const double interval = qvf_redraw_interval;
    const bool moves_redraw = qvf_pointer_moves_redraw;
    qvf_redraw_interval = 0;
    qvf_pointer_moves_redraw = false;
    qvf_redraw_ticks = 0;
    qvf_real_mouse_x = 0;
    pointer_seen = 0;
    move_source = &source;
    qvf_idle_proc = idle;
    qvf_logic_proc = pointer_logic;
    qvf_run();
    al_stop_timer(qvf_timer);
    qvf_idle_proc = nullptr;
    qvf_redraw_interval = interval;
    qvf_pointer_moves_redraw = moves_redraw;
}

TEST_F(Loop, AtRestAPointerMoveTheProgramFollowsIsSeenAtOnceWithoutTheTimer)
{
    moves_sent = 0;
    run_following_the_pointer(0.002, at_rest_sending_moves);
    EXPECT_EQ(trace, "(10)R(20)R(30)R") << "each move seen by a tick of its own while the timer was stopped, each "
                                            "followed by its frame";
}

// A pointer moving faster than the ticks come, over a program at rest: a
// thread sends forty moves 2 ms apart (a quick mouse), starting when the loop
// first asks whether the program is at rest; the program quits once it has
// seen the last one.
const int fast_moves = 40;
std::atomic<bool> fast_moves_started{false}, last_move_sent{false};
std::thread fast_mover;
std::vector<double> frame_times;

bool at_rest_while_the_pointer_races(void *)
{
    if (!fast_moves_started.exchange(true)) {
        ALLEGRO_EVENT_SOURCE *source = move_source;
        fast_mover = std::thread([source] {
            for (int i = 1; i <= fast_moves; i++) {
                ALLEGRO_EVENT event;
                memset(&event, 0, sizeof(event));
                event.type = ALLEGRO_EVENT_MOUSE_AXES;
                event.mouse.x = i;
                if (i == fast_moves)
                    last_move_sent = true; // before it is sent: the loop may see it at once
                al_emit_user_event(source, &event, nullptr);
                al_rest(0.002);
            }
        });
    } else if (last_move_sent && pointer_seen == fast_moves && !qvf_quit) {
        qvf_quit = true;
        ALLEGRO_EVENT event;
        memset(&event, 0, sizeof(event));
        event.type = 1024;
        al_emit_user_event(move_source, &event, nullptr);
    }
    return true;
}

void timed_render(void *data)
{
    frame_times.push_back(al_get_time());
    render(data);
}

TEST_F(Loop, AtRestAPointerMovingFasterThanTheTicksBringsAFrameATickAtMost)
{
    const double tick = 0.025;
    fast_moves_started = false;
    last_move_sent = false;
    frame_times.clear();
    qvf_render_proc = timed_render;
    run_following_the_pointer(tick, at_rest_while_the_pointer_races);
    if (fast_mover.joinable())
        fast_mover.join();

    EXPECT_EQ(pointer_seen, fast_moves) << "the last frame shows where the pointer stopped";
    EXPECT_EQ(trace.find("timer"), std::string::npos) << trace;
    ASSERT_GE(frame_times.size(), 2u) << trace;
    EXPECT_LT(frame_times.size(), static_cast<size_t>(fast_moves)) << trace;
    for (size_t i = 1; i < frame_times.size(); i++)
        EXPECT_GE(frame_times[i] - frame_times[i - 1], tick * 0.99) << "frame " << i << " in " << trace;
}

TEST_F(Loop, SleepsOnlyWhenNothingIsHeldPendingOrBusy)
{
    // Half a second of quiet ticks first (ticks that bring no frame), counted
    // from a tick with a frame.
    const double interval = qvf_redraw_interval;
    qvf_redraw_interval = 0;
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
    qvf_idle_proc = nullptr;
    qvf_redraw_interval = interval;
    memset(qvf_key, 0, sizeof(qvf_key));
}

TEST_F(Loop, AResizedWindowGetsFramesOftenAtFirstThenNowAndThenUntilItSettles)
{
    // The desktop may change a resized window without a word for a while:
    // frames come on every tick at first and never far apart, but they are
    // not a frame on every tick, and the loop does not sleep meanwhile.
    const double interval = qvf_redraw_interval;
    qvf_redraw_interval = 0;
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
    qvf_idle_proc = nullptr;
    qvf_redraw_interval = interval;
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
