// The input state kept by the framework's event processing.
#include "qvf/qvf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

namespace {

class Input : public testing::Test {
protected:
    void SetUp() override
    {
        qvf_clear_keys();
        qvf_clear_touch_data();
        memset(qvf_key, 0, sizeof(qvf_key));
        memset(qvf_mouse_button, 0, sizeof(qvf_mouse_button));
        // A 408-wide virtual screen shown 1039 wide at offset (440, 0).
        qvf_display_offset_x = 440;
        qvf_display_offset_y = 0;
        qvf_mouse_scale_x = static_cast<float>(408.0 / 1039.0);
        qvf_mouse_scale_y = static_cast<float>(424.0 / 1080.0);
        // A tick sees whatever an earlier test left pressed or released.
        qvf_logic_proc = nullptr;
        tick();
    }

    static ALLEGRO_EVENT key_event(ALLEGRO_EVENT_TYPE type, int keycode, int unichar = 0, bool repeat = false)
    {
        ALLEGRO_EVENT e;
        memset(&e, 0, sizeof(e));
        e.type = type;
        e.keyboard.keycode = keycode;
        e.keyboard.unichar = unichar;
        e.keyboard.repeat = repeat;
        return e;
    }

    // One logic tick, as the timer brings it.
    static void tick(void)
    {
        ALLEGRO_EVENT e;
        memset(&e, 0, sizeof(e));
        e.type = ALLEGRO_EVENT_TIMER;
        qvf_event_handler(&e);
    }

    static ALLEGRO_EVENT mouse_event(ALLEGRO_EVENT_TYPE type, int x, int y, unsigned button = 0, int z = 0)
    {
        ALLEGRO_EVENT e;
        memset(&e, 0, sizeof(e));
        e.type = type;
        e.mouse.x = x;
        e.mouse.y = y;
        e.mouse.z = z;
        e.mouse.button = button;
        return e;
    }
};

TEST_F(Input, PointerMapsIntoVirtualCoordinates)
{
    struct {
        int real_x, virtual_x;
    } cases[] = {
        {500, 23},   // trunc(60 * 408 / 1039)
        {100, -133}, // in the left bar: trunc(-340 * 408 / 1039), toward zero
        {440, 0},
        {1479, 407}, // the 32-bit scale is a hair below 408 / 1039
    };
    for (const auto &c : cases) {
        ALLEGRO_EVENT e = mouse_event(ALLEGRO_EVENT_MOUSE_AXES, c.real_x, 540, 0, 7);
        qvf_event_handler(&e);
        EXPECT_EQ(qvf_mouse_x, c.virtual_x) << "real x " << c.real_x;
        EXPECT_EQ(qvf_real_mouse_x, c.real_x);
        EXPECT_EQ(qvf_mouse_y, 211); // 540 * (424 / 1080 as a float) is a hair below 212
        EXPECT_EQ(qvf_mouse_z, 7);
    }
}

TEST_F(Input, CharacterBufferIsLastInFirstOut)
{
    for (int c : {'a', 'b'}) {
        ALLEGRO_EVENT e = key_event(ALLEGRO_EVENT_KEY_CHAR, ALLEGRO_KEY_A, c);
        qvf_event_handler(&e);
    }
    EXPECT_TRUE(qvf_key_pressed());
    EXPECT_EQ(qvf_read_key(0), 'b');
    EXPECT_EQ(qvf_read_key(0), 'a');
    EXPECT_EQ(qvf_read_key(0), 0);
    EXPECT_FALSE(qvf_key_pressed());
}

TEST_F(Input, ReadKeyConvertsCase)
{
    struct {
        int typed, flags, expected;
    } cases[] = {
        {'Q', QVF_KEY_TO_LOWER, 'q'},
        {'q', QVF_KEY_TO_UPPER, 'Q'},
        {'q', QVF_KEY_TO_LOWER | QVF_KEY_TO_UPPER, 'q'}, // lower wins
        {'Q', QVF_KEY_TO_LOWER | QVF_KEY_TO_UPPER, 'q'},
        {'1', QVF_KEY_TO_UPPER, '1'},
        {0xE9, QVF_KEY_TO_UPPER, 0xE9}, // only ASCII letters change
        {'Z', 0, 'Z'},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(qvf_add_key(c.typed));
        EXPECT_EQ(qvf_read_key(c.flags), c.expected) << c.typed << " flags " << c.flags;
    }
}

TEST_F(Input, CharacterBufferHolds256)
{
    for (int i = 0; i < QVF_KEY_BUFFER_SIZE; i++)
        ASSERT_TRUE(qvf_add_key('a' + i % 26));
    EXPECT_FALSE(qvf_add_key('x'));
    ALLEGRO_EVENT e = key_event(ALLEGRO_EVENT_KEY_CHAR, ALLEGRO_KEY_X, 'x');
    qvf_event_handler(&e);
    EXPECT_EQ(qvf_key_buffer_keys, QVF_KEY_BUFFER_SIZE);
    EXPECT_EQ(qvf_read_key(0), 'a' + 255 % 26);
}

TEST_F(Input, CharacterMinusOneIsNotBuffered)
{
    ALLEGRO_EVENT none = key_event(ALLEGRO_EVENT_KEY_CHAR, ALLEGRO_KEY_LSHIFT, -1);
    qvf_event_handler(&none);
    EXPECT_FALSE(qvf_key_pressed());
    ALLEGRO_EVENT zero = key_event(ALLEGRO_EVENT_KEY_CHAR, ALLEGRO_KEY_F1, 0);
    qvf_event_handler(&zero);
    EXPECT_EQ(qvf_key_buffer_keys, 1); // 0 is appended like any other character
}

TEST_F(Input, AutoRepeatSetsTheKeyAgain)
{
    ALLEGRO_EVENT down = key_event(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_LEFT);
    qvf_event_handler(&down);
    EXPECT_TRUE(qvf_key[ALLEGRO_KEY_LEFT]);
    qvf_key[ALLEGRO_KEY_LEFT] = false; // the program consumes the press

    ALLEGRO_EVENT first = key_event(ALLEGRO_EVENT_KEY_CHAR, ALLEGRO_KEY_LEFT, 0, false);
    qvf_event_handler(&first);
    EXPECT_FALSE(qvf_key[ALLEGRO_KEY_LEFT]) << "a non-repeat character does not set the key";

    ALLEGRO_EVENT repeat = key_event(ALLEGRO_EVENT_KEY_CHAR, ALLEGRO_KEY_LEFT, 0, true);
    qvf_event_handler(&repeat);
    EXPECT_TRUE(qvf_key[ALLEGRO_KEY_LEFT]);

    tick();
    ALLEGRO_EVENT up = key_event(ALLEGRO_EVENT_KEY_UP, ALLEGRO_KEY_LEFT);
    qvf_event_handler(&up);
    EXPECT_FALSE(qvf_key[ALLEGRO_KEY_LEFT]) << "a press a tick has seen ends with its release";
}

// The logic reads keys and buttons once a tick: a press released before the
// next tick is seen by a tick of its own before the release, and so is a
// release followed by another press.
TEST_F(Input, APressReleasedBeforeATickIsSeenByIt)
{
    struct Seen {
        bool key, button;
    };
    static std::vector<Seen> seen;
    seen.clear();
    qvf_logic_proc = [](void *) { seen.push_back({qvf_key[ALLEGRO_KEY_Q], qvf_mouse_button[0]}); };

    ALLEGRO_EVENT key_down = key_event(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_Q);
    ALLEGRO_EVENT key_up = key_event(ALLEGRO_EVENT_KEY_UP, ALLEGRO_KEY_Q);
    ALLEGRO_EVENT button_down = mouse_event(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, 500, 540, 1);
    ALLEGRO_EVENT button_up = mouse_event(ALLEGRO_EVENT_MOUSE_BUTTON_UP, 500, 540, 1);
    for (ALLEGRO_EVENT *e : {&key_down, &key_up, &button_down, &button_up})
        qvf_event_handler(e);
    tick();
    EXPECT_FALSE(qvf_key[ALLEGRO_KEY_Q]);
    EXPECT_FALSE(qvf_mouse_button[0]);

    // Down, up, down again before a tick: the logic sees the key down, up
    // and down again, each in a tick of its own.
    for (ALLEGRO_EVENT *e : {&key_down, &key_up, &key_down})
        qvf_event_handler(e);
    tick();
    EXPECT_TRUE(qvf_key[ALLEGRO_KEY_Q]);
    qvf_event_handler(&key_up);
    EXPECT_FALSE(qvf_key[ALLEGRO_KEY_Q]) << "a release after a tick saw the press is at once";
    qvf_logic_proc = nullptr;

    const Seen expected[] = {
        {true, false},  // Q, seen before its release
        {false, false}, // released; the button is pressed only after this tick
        {false, true},  // the button, seen before its release
        {false, false}, // released
        {true, false},  // Q again
        {false, false},
        {true, false},
    };
    ASSERT_EQ(seen.size(), std::size(expected));
    for (size_t i = 0; i < seen.size(); i++) {
        EXPECT_EQ(seen[i].key, expected[i].key) << "tick " << i;
        EXPECT_EQ(seen[i].button, expected[i].button) << "tick " << i;
    }
}

// Presses that pile up before a tick (a busy machine) reach the logic one by
// one, in their order and where they happened.
TEST_F(Input, PressesQueuedBeforeATickAreSeenInTurnAndInPlace)
{
    struct Seen {
        bool left, ctrl, s;
        int x;
        bool operator==(const Seen &o) const { return left == o.left && ctrl == o.ctrl && s == o.s && x == o.x; }
    };
    static std::vector<Seen> seen;
    seen.clear();
    qvf_logic_proc = [](void *) {
        seen.push_back({qvf_mouse_button[0], qvf_key[ALLEGRO_KEY_LCTRL], qvf_key[ALLEGRO_KEY_S], qvf_mouse_x});
    };
    // A click at real x 500 (virtual 23), a move to 1479 (virtual 407), a
    // click there, then Ctrl+S: all before the next tick.
    ALLEGRO_EVENT events[] = {
        mouse_event(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, 500, 540, 1),
        mouse_event(ALLEGRO_EVENT_MOUSE_BUTTON_UP, 500, 540, 1),
        mouse_event(ALLEGRO_EVENT_MOUSE_AXES, 1479, 540),
        mouse_event(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, 1479, 540, 1),
        mouse_event(ALLEGRO_EVENT_MOUSE_BUTTON_UP, 1479, 540, 1),
        key_event(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_LCTRL),
        key_event(ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_KEY_S),
        key_event(ALLEGRO_EVENT_KEY_UP, ALLEGRO_KEY_S),
        key_event(ALLEGRO_EVENT_KEY_UP, ALLEGRO_KEY_LCTRL),
    };
    for (ALLEGRO_EVENT &e : events)
        qvf_event_handler(&e);
    tick();
    tick();
    qvf_logic_proc = nullptr;

    const std::vector<Seen> expected = {
        {true, false, false, 23},   // the first click where it was made
        {false, false, false, 23},  // let go there
        {true, false, false, 407},  // the second click, in its place
        {false, false, false, 407}, // let go
        {false, true, false, 407},  // Ctrl
        {false, true, true, 407},   // Ctrl+S, after both clicks
        {false, false, false, 407}, // both let go
        {false, false, false, 407},
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); i++)
        EXPECT_TRUE(seen[i] == expected[i])
            << "tick " << i << ": button " << seen[i].left << " ctrl " << seen[i].ctrl << " s " << seen[i].s
            << " x " << seen[i].x;

    // A pointer that only moves, with nothing pressed, runs no extra tick.
    seen.clear();
    qvf_logic_proc = [](void *) { seen.push_back({}); };
    for (int x : {600, 700, 800}) {
        ALLEGRO_EVENT move = mouse_event(ALLEGRO_EVENT_MOUSE_AXES, x, 540);
        qvf_event_handler(&move);
    }
    tick();
    qvf_logic_proc = nullptr;
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(Input, MouseButtonsDriveTouchZero)
{
    ALLEGRO_EVENT down = mouse_event(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, 500, 540, 1);
    qvf_event_handler(&down);
    EXPECT_TRUE(qvf_mouse_button[0]);
    EXPECT_TRUE(qvf_touch[0].active);
    EXPECT_TRUE(qvf_touch[0].primary);
    EXPECT_FALSE(qvf_touch[0].released);
    EXPECT_FLOAT_EQ(qvf_touch[0].x, 23);

    ALLEGRO_EVENT move = mouse_event(ALLEGRO_EVENT_MOUSE_AXES, 1479, 0);
    qvf_event_handler(&move);
    EXPECT_FLOAT_EQ(qvf_touch[0].x, 407) << "an active touch 0 follows the pointer";

    tick();
    ALLEGRO_EVENT up = mouse_event(ALLEGRO_EVENT_MOUSE_BUTTON_UP, 940, 540, 1);
    qvf_event_handler(&up);
    EXPECT_FALSE(qvf_mouse_button[0]);
    EXPECT_FALSE(qvf_touch[0].active);
    EXPECT_TRUE(qvf_touch[0].released);

    ALLEGRO_EVENT after = mouse_event(ALLEGRO_EVENT_MOUSE_AXES, 500, 0);
    qvf_event_handler(&after);
    EXPECT_FLOAT_EQ(qvf_touch[0].x, 196) << "an inactive touch 0 stays where the button went up";
    EXPECT_TRUE(qvf_touch[0].released) << "released stays set until cleared";

    qvf_clear_touch_data();
    EXPECT_FALSE(qvf_touch[0].released);
}

TEST_F(Input, OutOfRangeButtonsAndTouchesAreIgnored)
{
    ALLEGRO_EVENT big = mouse_event(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, 500, 0, 17);
    qvf_event_handler(&big);
    for (bool b : qvf_mouse_button)
        EXPECT_FALSE(b);

    ALLEGRO_EVENT touch;
    memset(&touch, 0, sizeof(touch));
    touch.type = ALLEGRO_EVENT_TOUCH_BEGIN;
    touch.touch.id = 63;
    qvf_event_handler(&touch);
    for (int i = 1; i < QVF_MAX_TOUCHES; i++)
        EXPECT_FALSE(qvf_touch[i].active) << i;

    touch.touch.id = 62;
    touch.touch.x = 500;
    touch.touch.y = 540;
    touch.touch.primary = true;
    qvf_event_handler(&touch);
    EXPECT_TRUE(qvf_touch[63].active);
    EXPECT_TRUE(qvf_touch[63].primary);
    EXPECT_NEAR(qvf_touch[63].x, 60 * 408.0 / 1039.0, 1e-3) << "touch positions are not truncated";

    touch.type = ALLEGRO_EVENT_TOUCH_END;
    qvf_event_handler(&touch);
    EXPECT_FALSE(qvf_touch[63].active);
    EXPECT_TRUE(qvf_touch[63].released);
}

TEST_F(Input, MickeysAreTheNegatedMovementSinceTheLastCall)
{
    qvf_display_offset_x = 0;
    qvf_mouse_scale_x = qvf_mouse_scale_y = 1.0f;
    ALLEGRO_EVENT a = mouse_event(ALLEGRO_EVENT_MOUSE_AXES, 10, 20, 0, 1);
    qvf_event_handler(&a);
    qvf_get_mouse_mickeys(nullptr, nullptr, nullptr);
    ALLEGRO_EVENT b = mouse_event(ALLEGRO_EVENT_MOUSE_AXES, 15, 12, 0, 3);
    qvf_event_handler(&b);
    int dx = 0, dy = 0, dz = 0;
    qvf_get_mouse_mickeys(&dx, &dy, &dz);
    EXPECT_EQ(dx, -5);
    EXPECT_EQ(dy, 8);
    EXPECT_EQ(dz, -2);
    qvf_get_mouse_mickeys(&dx, &dy, &dz);
    EXPECT_EQ(dx, 0);
}

TEST_F(Input, EnterAndLeaveTrackVisibility)
{
    ALLEGRO_EVENT leave = mouse_event(ALLEGRO_EVENT_MOUSE_LEAVE_DISPLAY, 0, 0);
    qvf_event_handler(&leave);
    EXPECT_TRUE(qvf_mouse_hidden);
    ALLEGRO_EVENT enter = mouse_event(ALLEGRO_EVENT_MOUSE_ENTER_DISPLAY, 0, 0);
    qvf_event_handler(&enter);
    EXPECT_FALSE(qvf_mouse_hidden);
}

} // namespace
