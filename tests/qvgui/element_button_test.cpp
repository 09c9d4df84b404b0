// The buttons: activation and release rules of the common and push buttons,
// their looks by state, the rounded button and the fading text button.
#include "element_canvas.h"
#include "player_driver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One entry per callback run. active_dialogs is sampled during the call, so a test can tell
// whether the callback ran before its dialog closed.
struct Call {
    QVGUI_ELEMENT *element;
    void *user_data;
    int active_dialogs;
};
std::vector<Call> calls;

int callback(QVGUI_ELEMENT *d, void *user_data)
{
    calls.push_back({d, user_data, qvgui_get_active_dialogs()});
    // The button tests below check calls and the dialog state, never this value.
    return 0; // ignored either way
}

// The dialog starts with a 200x100 box, so every button added lands at index 1, and a release at
// (150, 80) falls on the box rather than on nothing.
class ButtonTest : public PlayerFixture {
protected:
    QVGUI_DIALOG *dialog = nullptr;
    // Its address is handed to qvgui_show_dialog and must come back unchanged as the callback's
    // user_data.
    int user_data = 42;

    void SetUp() override
    {
        PlayerFixture::SetUp();
        calls.clear();
        dialog = new_dialog();
        // A background to release on.
        qvgui_dialog_add_element(dialog, nullptr, qvgui_box_proc, 0, 0, 200, 100, 0, 0, 0, 0, nullptr, nullptr,
                                 nullptr);
    }

    // The button sits at (10, 10), 60x20, labelled "Okay", so (20, 20) is inside it and (150, 80)
    // outside. with_callback puts callback in the pointer argument after dp.
    QVGUI_ELEMENT *add_button(QVGUI_ELEMENT_PROC proc, uint64_t flags, bool with_callback = false)
    {
        return qvgui_dialog_add_element(dialog, nullptr, proc, 10, 10, 60, 20, 0, flags, 0, 0, (void *)"Okay",
                                        with_callback ? reinterpret_cast<void *>(callback) : nullptr, nullptr);
    }

    void show()
    {
        // ASSERT_TRUE only ends this helper on failure, not the calling test.
        ASSERT_TRUE(qvgui_show_dialog(dialog, queue, 0, &user_data));
        // Attaching the input to the top player makes the simulated keys and clicks reach this
        // dialog.
        input.attach(top_player());
    }

    // Drains the whole queue and releases each event. It returns the last close event's element
    // index from data1, -1 for a cancel, or -2 when neither came.
    int closing_index()
    {
        ALLEGRO_EVENT e;
        int index = -2;
        while (al_get_next_event(queue, &e)) {
            if (e.type == QVGUI_EVENT_CLOSE)
                index = static_cast<int>(e.user.data1);
            else if (e.type == QVGUI_EVENT_CANCEL)
                index = -1;
            release_event(&e);
        }
        return index;
    }
};

} // namespace

// With D_EXIT, both Enter and a left click call back exactly once while the dialog is still
// active. The dialog then closes, reporting index 1, and the button is left without D_PRESSED.
TEST_F(ButtonTest, PushButtonCallsBackThenCloses)
{
    struct Case {
        const char *how;
        bool with_key;
    } cases[] = {{"Enter", true}, {"a left click", false}};
    for (const Case &c : cases) {
        calls.clear();
        QVGUI_ELEMENT *button = add_button(qvgui_push_button_proc, QVGUI_D_EXIT | QVGUI_D_SETFOCUS, true);
        show();
        if (c.with_key)
            input.press_key(ALLEGRO_KEY_ENTER, 13);
        else
            input.click_at(20, 20);
        qvgui_logic();
        ASSERT_EQ(1u, calls.size()) << c.how;
        EXPECT_EQ(button, calls[0].element);
        EXPECT_EQ(&user_data, calls[0].user_data);
        EXPECT_EQ(1, calls[0].active_dialogs) << c.how << ": the callback runs before the dialog closes";
        EXPECT_EQ(0, qvgui_get_active_dialogs()) << c.how;
        EXPECT_EQ(1, closing_index()) << c.how;
        EXPECT_EQ(0u, button->flags & QVGUI_D_PRESSED);
        // Cutting back to the background alone lets the next case's add_button take index 1 again.
        dialog->count = 1; // back to the background alone
        dialog->elements[1] = QVGUI_ELEMENT{};
    }
}

// Without D_EXIT, Space and a click each run the callback, giving two calls, and the dialog stays
// open.
TEST_F(ButtonTest, PushButtonWithoutExitCallsBackAndStaysOpen)
{
    add_button(qvgui_push_button_proc, QVGUI_D_SETFOCUS, true);
    show();
    input.press_key(ALLEGRO_KEY_SPACE, ' ');
    input.click_at(20, 20);
    qvgui_logic();
    EXPECT_EQ(2u, calls.size());
    EXPECT_EQ(1, qvgui_get_active_dialogs());
}

// For both procedures, pressing inside sets D_PRESSED, and releasing at (150, 80) neither calls
// back nor closes. A press and release inside then closes with index 1.
TEST_F(ButtonTest, ReleasingOutsideDoesNotClose)
{
    for (QVGUI_ELEMENT_PROC proc : {qvgui_button_proc, qvgui_push_button_proc}) {
        calls.clear();
        QVGUI_ELEMENT *button = add_button(proc, QVGUI_D_EXIT, true);
        show();
        input.move(20, 20);
        input.press();
        qvgui_logic();
        EXPECT_TRUE(button->flags & QVGUI_D_PRESSED);
        input.move(150, 80);
        input.release();
        qvgui_logic();
        EXPECT_EQ(1, qvgui_get_active_dialogs());
        EXPECT_TRUE(calls.empty());
        // Pressed and released inside, it closes and is left unselected.
        input.move(20, 20);
        input.press();
        input.release();
        qvgui_logic();
        EXPECT_EQ(0, qvgui_get_active_dialogs());
        EXPECT_EQ(1, closing_index());
        // Only the plain button's D_SELECTED is checked here.
        if (proc == qvgui_button_proc) {
            EXPECT_EQ(0u, button->flags & QVGUI_D_SELECTED);
        }
        dialog->count = 1;
        dialog->elements[1] = QVGUI_ELEMENT{};
    }
}

// Without D_EXIT, each activation flips D_SELECTED: Enter sets it, Space clears it and a click
// released inside sets it again. A press inside released outside leaves it set, giving true,
// false, true, true.
TEST_F(ButtonTest, PlainButtonWithoutExitToggles)
{
    QVGUI_ELEMENT *button = add_button(qvgui_button_proc, QVGUI_D_SETFOCUS);
    show();
    std::vector<bool> selected;
    auto step = [&] {
        qvgui_logic();
        selected.push_back((button->flags & QVGUI_D_SELECTED) != 0);
    };
    input.press_key(ALLEGRO_KEY_ENTER, 13); // activation
    step();
    input.press_key(ALLEGRO_KEY_SPACE, ' ');
    step();
    input.click_at(20, 20); // released inside
    step();
    input.move(20, 20);
    input.press();
    input.move(150, 80);
    input.release(); // released outside: no change
    step();
    EXPECT_EQ((std::vector<bool>{true, false, true, true}), selected);
    EXPECT_EQ(1, qvgui_get_active_dialogs());
}

// With the mouse button held from outside, moving onto the push button sets D_PRESSED and moving
// off clears it again.
TEST_F(ButtonTest, DraggingOntoAPushButtonWithTheButtonHeldPressesIt)
{
    QVGUI_ELEMENT *button = add_button(qvgui_push_button_proc, 0);
    show();
    input.move(150, 80);
    input.press();
    input.move(20, 20);
    qvgui_logic();
    EXPECT_TRUE(button->flags & QVGUI_D_PRESSED);
    input.move(150, 80);
    qvgui_logic();
    EXPECT_FALSE(button->flags & QVGUI_D_PRESSED);
    input.release();
    qvgui_logic();
}

TEST_F(ButtonTest, ButtonLooksFollowItsState)
{
    // A copy, so the colour changes below leave the default theme alone.
    QVGUI_THEME theme = *qvgui_get_default_theme();
    const TestRGBA n0 = rgba(10, 0, 0), n1 = rgba(0, 200, 0), f0 = rgba(20, 0, 0), f1 = rgba(0, 150, 0),
                   f2 = rgba(0, 0, 150), d0 = rgba(30, 0, 0);
    theme.state[QVGUI_THEME_STATE_NORMAL].color[0] = colour(n0);
    theme.state[QVGUI_THEME_STATE_NORMAL].color[1] = colour(n1);
    theme.state[QVGUI_THEME_STATE_FOCUS].color[0] = colour(f0);
    theme.state[QVGUI_THEME_STATE_FOCUS].color[1] = colour(f1);
    theme.state[QVGUI_THEME_STATE_FOCUS].color[2] = colour(f2);
    theme.state[QVGUI_THEME_STATE_DISABLED].color[0] = colour(d0);
    // Pointer and focus both take the focus label f0 and tint f1. Focus with D_DISABLED tints with
    // focus slot 2. D_DISABLED alone takes the disabled label d0 but keeps the normal tint n1.
    struct Case {
        const char *what;
        uint64_t flags;
        TestRGBA label, tint;
    } cases[] = {
        {"resting", 0, n0, n1},
        {"under the pointer", QVGUI_D_GOTMOUSE, f0, f1},
        {"focused", QVGUI_D_GOTFOCUS, f0, f1},
        {"focused and disabled", QVGUI_D_GOTFOCUS | QVGUI_D_DISABLED, f0, f2},
        {"disabled", QVGUI_D_DISABLED, d0, n1},
    };
    ElementCanvas canvas(100, 60);
    for (const Case &c : cases) {
        LoneElement button(qvgui_button_proc, 10, 10, 60, 20);
        button->theme = &theme;
        button->dp = (void *)"Okay";
        button->flags = c.flags;
        canvas.clear();
        EXPECT_EQ(0, canvas.draw(button.get()));
        // (12, 12) lies inside the frame, where the tint shows.
        EXPECT_EQ(c.tint, canvas.at(12, 12)) << c.what;
        EXPECT_EQ(rgba(0, 0, 0), canvas.at(10, 15)) << c.what << ": the frame's border";
        // The label's ink is searched for over the whole button area, 10 to 70 by 10 to 30.
        InkBox label = find_ink(canvas.bitmap, c.label, 10, 10, 70, 30);
        EXPECT_FALSE(label.empty()) << c.what;
    }

    // Pressed, the label moves one pixel right and down.
    LoneElement button(qvgui_button_proc, 10, 10, 60, 20);
    button->theme = &theme;
    button->dp = (void *)"Okay";
    canvas.clear();
    canvas.draw(button.get());
    InkBox resting = find_ink(canvas.bitmap, n0, 10, 10, 70, 30);
    button->flags |= QVGUI_D_PRESSED;
    canvas.clear();
    canvas.draw(button.get());
    InkBox pressed = find_ink(canvas.bitmap, n0, 10, 10, 70, 30);
    ASSERT_FALSE(resting.empty());
    EXPECT_EQ(resting.min_x + 1, pressed.min_x);
    EXPECT_EQ(resting.min_y + 1, pressed.min_y);
    // Centred: "Okay" is 32 wide in a 60-wide button at 10.
    EXPECT_GE(resting.min_x, 24);
    EXPECT_LE(resting.max_x, 56);
}

TEST_F(ButtonTest, RoundedButtonSwapsInkAndFillWhenSelected)
{
    QVGUI_THEME theme = *qvgui_get_default_theme();
    // With no frame bitmap in any state, the rounded button falls back to primitives, whose
    // colours come from state 0's slots.
    for (QVGUI_THEME_STATE &s : theme.state)
        s.bitmap[0] = nullptr; // drawn with primitives
    theme.state[0].color[0] = al_map_rgb(0, 0, 0);
    theme.state[0].color[1] = al_map_rgb(255, 255, 255);
    // A red background, so any unpainted pixel differs from both the black and the white that are
    // expected.
    ElementCanvas canvas(100, 60, al_map_rgb(255, 0, 0));
    LoneElement button(qvgui_rounded_button_proc, 10, 10, 60, 30);
    button->theme = &theme;
    canvas.draw(button.get());
    EXPECT_EQ(rgba(255, 255, 255), canvas.at(40, 16)) << "white fill";
    EXPECT_EQ(rgba(0, 0, 0), canvas.at(40, 10)) << "black outline";
    button->flags |= QVGUI_D_SELECTED;
    canvas.clear(al_map_rgb(255, 0, 0));
    canvas.draw(button.get());
    EXPECT_EQ(rgba(0, 0, 0), canvas.at(40, 16)) << "pressed look: black fill";
    EXPECT_EQ(rgba(255, 255, 255), canvas.at(40, 10));
    // Everything else is the common button's.
    button->flags = QVGUI_D_EXIT;
    // With D_EXIT, a key message answers D_CLOSE, as it does for the common button.
    EXPECT_EQ(QVGUI_D_CLOSE, qvgui_object_message(button.get(), QVGUI_MSG_KEY, 0));
}

TEST_F(ButtonTest, TextButtonFadesTowardTheFocusColourAndBack)
{
    QVGUI_THEME theme = *qvgui_get_default_theme();
    theme.state[0].color[0] = al_map_rgb(0, 0, 0);
    theme.state[0].color[1] = al_map_rgb(255, 255, 255);
    ElementCanvas canvas(100, 40, al_map_rgb(0, 0, 255));
    LoneElement button(qvgui_text_button_proc, 10, 10, 60, 10);
    button->theme = &theme;
    button->dp = (void *)"Go";
    button->d1 = 17;
    // The start message resets d1 from 17 to 0. While focused, each draw then raises d1 by 2 and
    // sets D_DIRTY, and the label's red is about 255 * d1 / 64, capped at 255.
    button->d2 = 1; // fade
    qvgui_object_message(button.get(), QVGUI_MSG_START, 0);
    EXPECT_EQ(0, button->d1);
    button->flags |= QVGUI_D_GOTFOCUS;
    // The label's brightest red channel after each drawing.
    auto label_level = [&] {
        int level = -1;
        for (int y = 10; y < 20; y++)
            for (int x = 10; x < 70; x++) {
                TestRGBA p = canvas.at(x, y);
                if (!(p == rgba(0, 0, 255)))
                    level = std::max(level, static_cast<int>(p.r));
            }
        return level;
    };
    std::vector<int> levels;
    int redraws = 0;
    for (int i = 0; i < 40; i++) {
        canvas.clear(al_map_rgb(0, 0, 255));
        // D_DIRTY is cleared before each draw, so finding it set afterwards means that draw asked
        // for another.
        button->flags &= ~static_cast<uint64_t>(QVGUI_D_DIRTY);
        canvas.draw(button.get());
        if (button->flags & QVGUI_D_DIRTY)
            redraws++;
        levels.push_back(label_level());
    }
    EXPECT_EQ(33, redraws) << "d1 rises by 2 from 0 to 66";
    // The first draw already has d1 = 2, giving 255 * 2 / 64, about 7.
    EXPECT_NEAR(255 * 2 / 64, levels[0], 1) << "2/64 of the way";
    EXPECT_NEAR(255 * 4 / 64, levels[1], 1);
    // Index 31 is the 32nd draw, where d1 reaches 64.
    EXPECT_EQ(255, levels[31]) << "the focus colour from 64 on";
    EXPECT_EQ(255, levels[39]);
    // Without the focus it falls back.
    button->flags &= ~static_cast<uint64_t>(QVGUI_D_GOTFOCUS);
    canvas.clear(al_map_rgb(0, 0, 255));
    canvas.draw(button.get());
    // The first draw after losing focus still shows d1 at 64 and the full focus colour.
    EXPECT_EQ(64, button->d1);
    EXPECT_EQ(255, label_level());
    for (int i = 0; i < 40; i++)
        canvas.draw(button.get());
    // Forty more draws carry d1 below -1, past the resting end. The next draw shows the black
    // resting label and no longer sets D_DIRTY.
    EXPECT_LT(button->d1, -1);
    canvas.clear(al_map_rgb(0, 0, 255));
    button->flags &= ~static_cast<uint64_t>(QVGUI_D_DIRTY);
    canvas.draw(button.get());
    EXPECT_EQ(0, label_level()) << "the resting colour";
    EXPECT_FALSE(button->flags & QVGUI_D_DIRTY);
}
