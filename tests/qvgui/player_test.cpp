// The dialog player and the stack of active dialogs, driven with Allegro
// input events: Escape, Enter, Tab and Shift+Tab, shortcuts, the pointer and
// its focus, clicks and double clicks, pausing, closing and drawing.
#include "player_driver.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// One recorded message: the element array it came from, the element's index in it (-1 when the
// element has no root), the message and its argument.
struct Record {
    QVGUI_ELEMENT *root;
    int index, msg, c;
};
// Element procs get no user context, so they record into this global. It is cleared in SetUp and
// wherever a test needs a fresh count.
std::vector<Record> records;

void record(QVGUI_ELEMENT *d, int msg, int c)
{
    // Pointer queries, draws and idle messages arrive on every pass, and none of the tests counts
    // them here.
    if (msg == QVGUI_MSG_WANTMOUSE || msg == QVGUI_MSG_DRAW || msg == QVGUI_MSG_IDLE)
        return;
    // Timer ticks stop being kept once more than 1000 records exist, so long waits cannot grow the
    // list without bound.
    if (msg == QVGUI_MSG_TIMER && records.size() > 1000)
        return;
    records.push_back({d->root, d->root ? static_cast<int>(d - d->root) : -1, msg, c});
}

// Takes the focus when offered.
int focusable_proc(int msg, QVGUI_ELEMENT *d, int c)
{
    record(d, msg, c);
    // Answers only the focus offer; everything else is plain D_O_K.
    return msg == QVGUI_MSG_WANTFOCUS ? QVGUI_D_WANTFOCUS : QVGUI_D_O_K;
}

// Declines the focus.
int declining_proc(int msg, QVGUI_ELEMENT *d, int c)
{
    record(d, msg, c);
    return QVGUI_D_O_K;
}

// Like a text field: keeps the focus unless someone claims it, and uses
// every key release.
int field_proc(int msg, QVGUI_ELEMENT *d, int c)
{
    record(d, msg, c);
    switch (msg) {
    case QVGUI_MSG_WANTFOCUS:
    case QVGUI_MSG_LOSTFOCUS:
        // Answering LOSTFOCUS with D_WANTFOCUS is how it refuses to give up the focus when the
        // pointer moves over the background.
        return QVGUI_D_WANTFOCUS;
    case QVGUI_MSG_KEYUP:
        // Claiming every key release keeps it from passing on to the dialog or the player's event
        // source.
        return QVGUI_D_USED_CHAR;
    default:
        return QVGUI_D_O_K;
    }
}

// Asks to close when pressed.
int closing_press_proc(int msg, QVGUI_ELEMENT *d, int c)
{
    record(d, msg, c);
    // PlayerTest.APressAnsweredWithCloseDoesNotClose expects this close request to be ignored.
    return msg == QVGUI_MSG_MOUSEDOWN ? (QVGUI_D_CLOSE | QVGUI_D_REDRAW) : QVGUI_D_O_K;
}

// Asks to close on its first timer tick.
int closing_timer_proc(int msg, QVGUI_ELEMENT *d, int c)
{
    record(d, msg, c);
    // AModalRunDrawsAndPumpsItsPlayerUntilItCloses relies on this tick answer to end the run.
    return msg == QVGUI_MSG_TIMER ? QVGUI_D_CLOSE : QVGUI_D_O_K;
}

// Messages of one kind that elements of dialog root received, in order.
std::vector<Record> received(QVGUI_ELEMENT *root, int msg)
{
    // Filtering on the root pointer separates the dialogs of tests that show several at once.
    std::vector<Record> out;
    for (const Record &r : records)
        if (r.root == root && r.msg == msg)
            out.push_back(r);
    return out;
}

std::vector<int> indexes(const std::vector<Record> &list)
{
    std::vector<int> out;
    for (const Record &r : list)
        out.push_back(r.index);
    return out;
}

// Each test starts with one fresh dialog. Dialogs made through new_dialog are destroyed by the
// fixture after every test.
class PlayerTest : public PlayerFixture {
protected:
    QVGUI_DIALOG *dialog = nullptr;

    void SetUp() override
    {
        PlayerFixture::SetUp();
        // Cleared after the base SetUp, so no record from an earlier test survives.
        records.clear();
        dialog = new_dialog();
    }

    // The helper takes flags before key, while qvgui_dialog_add_element takes key before flags.
    // The theme is null and the dialog defaults to the test's own.
    QVGUI_ELEMENT *add(QVGUI_ELEMENT_PROC proc, int x, int y, int w, int h, uint64_t flags = 0, int key = 0,
                       QVGUI_DIALOG *to = nullptr)
    {
        return qvgui_dialog_add_element(to ? to : dialog, nullptr, proc, x, y, w, h, key, flags, 0, 0, nullptr,
                                        nullptr, nullptr);
    }

    QVGUI_DIALOG_PLAYER *show(int flags = 0, QVGUI_DIALOG *which = nullptr)
    {
        // Shows on the test's queue and expects the new player on top of the stack. The input
        // driver is attached to it, since each show makes a new player.
        EXPECT_TRUE(qvgui_show_dialog(which ? which : dialog, queue, flags, nullptr));
        QVGUI_DIALOG_PLAYER *p = top_player();
        input.attach(p);
        return p;
    }

    // The next toolkit close or cancel event on the test's queue, or 0.
    ALLEGRO_EVENT_TYPE next_close(intptr_t *data1 = nullptr, intptr_t *data2 = nullptr)
    {
        ALLEGRO_EVENT e;
        while (al_get_next_event(queue, &e)) {
            ALLEGRO_EVENT_TYPE type = e.type;
            if (data1)
                *data1 = e.user.data1;
            if (data2)
                *data2 = e.user.data2;
            release_event(&e);
            if (type == QVGUI_EVENT_CLOSE || type == QVGUI_EVENT_CANCEL)
                return type;
        }
        return 0;
    }
};

} // namespace

TEST_F(PlayerTest, EscapePressAndReleaseClosesWithCancel)
{
    add(qvgui_box_proc, 0, 0, 100, 100);
    show();
    input.key_down(ALLEGRO_KEY_ESCAPE);
    input.key_char(ALLEGRO_KEY_ESCAPE, 27);
    // KEY_DOWN and KEY_CHAR alone must not close; the cancel comes on the release.
    qvgui_logic();
    EXPECT_EQ(1, qvgui_get_active_dialogs()) << "the press alone closes nothing";
    input.key_up(ALLEGRO_KEY_ESCAPE);
    qvgui_logic();
    EXPECT_EQ(0, qvgui_get_active_dialogs());
    intptr_t index = 0, element = 1;
    EXPECT_EQ(QVGUI_EVENT_CANCEL, next_close(&index, &element));
    // A cancel names no element: index -1 in data1 and 0 in data2.
    EXPECT_EQ(-1, index);
    EXPECT_EQ(0, element);
}

TEST_F(PlayerTest, EscapeClosesOnlyWhenPressedWhileShownAndNotIgnored)
{
    add(qvgui_box_proc, 0, 0, 100, 100);
    struct Case {
        const char *what;
        int flags;
        bool press;
        bool closes;
    } cases[] = {
        {"released after a press made before showing", 0, false, false},
        {"pressed and released with Escape ignored", QVGUI_PLAYER_IGNORE_ESCAPE, true, false},
        {"pressed and released", 0, true, true},
    };
    for (const Case &c : cases) {
        // Each case shows anew, and the dialog is closed at the end of the loop, so every case
        // starts from an empty stack.
        show(c.flags);
        // Without a press the release stands for a key that went down before the dialog was shown.
        if (c.press)
            input.key_down(ALLEGRO_KEY_ESCAPE);
        input.key_up(ALLEGRO_KEY_ESCAPE);
        qvgui_logic();
        EXPECT_EQ(c.closes ? 0 : 1, qvgui_get_active_dialogs()) << c.what;
        close_all_dialogs();
    }
}

// Enter, Space or keypad Enter let go over a dialog presses its focus
// element only when the key also went down there: the Return that chose a
// menu item is let go over a dialog that was on screen already.
TEST_F(PlayerTest, AConfirmKeyReleasedWithoutItsPressDoesNothing)
{
    // The button is an exit button with the focus, so a confirm key that counts closes the dialog.
    add(qvgui_push_button_proc, 0, 30, 60, 20, QVGUI_D_EXIT | QVGUI_D_SETFOCUS);
    for (int key : {ALLEGRO_KEY_ENTER, ALLEGRO_KEY_SPACE, ALLEGRO_KEY_PAD_ENTER}) {
        for (bool pressed : {false, true}) {
            show();
            if (pressed)
                input.key_down(key);
            input.key_up(key);
            qvgui_logic();
            EXPECT_EQ(pressed ? 0 : 1, qvgui_get_active_dialogs()) << key << " pressed " << pressed;
            close_all_dialogs();
        }
    }
}

TEST_F(PlayerTest, TextEntryConsumesEnterWhileAButtonIsActivatedByIt)
{
    char text[16] = "ab";
    QVGUI_ELEMENT *field = add(qvgui_edit_proc, 0, 0, 100, 20, QVGUI_D_SETFOCUS);
    field->d1 = 10;
    field->dp = text;
    // declining_proc only records and returns D_O_K, so it shows what the field is sent.
    field->callback = declining_proc; // records what the field receives
    add(qvgui_push_button_proc, 0, 30, 60, 20, QVGUI_D_EXIT);
    show();
    ASSERT_TRUE(field->flags & QVGUI_D_GOTFOCUS);
    input.press_key(ALLEGRO_KEY_ENTER, 13);
    qvgui_logic();
    EXPECT_EQ(1, qvgui_get_active_dialogs());
    EXPECT_TRUE(received(dialog->elements, QVGUI_MSG_KEY).empty()) << "Enter did not activate the field";
    // The field still gets Enter's release.
    EXPECT_EQ(1u, received(dialog->elements, QVGUI_MSG_KEYUP).size());

    // With the focus on the button, Enter activates it and it closes.
    input.press_key(ALLEGRO_KEY_TAB, 9);
    qvgui_logic();
    // Tab moved the focus from the field at index 0 to the button at index 1.
    ASSERT_TRUE(dialog->elements[1].flags & QVGUI_D_GOTFOCUS);
    input.press_key(ALLEGRO_KEY_ENTER, 13);
    qvgui_logic();
    EXPECT_EQ(0, qvgui_get_active_dialogs());
    intptr_t index = -1;
    EXPECT_EQ(QVGUI_EVENT_CLOSE, next_close(&index));
    // data1 carries the index of the element whose activation closed the dialog.
    EXPECT_EQ(1, index);
}

// The dialog's default button (QVGUI_D_DEFAULT): Return activates it from a
// one-line entry or with no focus at all; with the focus on another exit
// button Return activates that one; in a multi-line entry Return is a new
// line; Space still activates only the focus.
TEST_F(PlayerTest, ReturnActivatesTheDefaultButton)
{
    // Element indexes in every case are 0 the one-line field, 1 the multi-line box, 2 the plain
    // exit button and 3 the default button.
    enum Focus { ON_FIELD, ON_OTHER_BUTTON, ON_NOTHING, ON_EDITBOX };
    const struct {
        const char *name;
        Focus focus;
        int key, unichar;
        int closed_by; // element whose activation closes the dialog; -1: it stays open
    } cases[] = {
        {"Return in a one-line entry", ON_FIELD, ALLEGRO_KEY_ENTER, 13, 3},
        {"keypad Enter in a one-line entry", ON_FIELD, ALLEGRO_KEY_PAD_ENTER, 13, 3},
        {"Return without a focus", ON_NOTHING, ALLEGRO_KEY_ENTER, 13, 3},
        {"Return on another exit button", ON_OTHER_BUTTON, ALLEGRO_KEY_ENTER, 13, 2},
        {"Return in a multi-line entry", ON_EDITBOX, ALLEGRO_KEY_ENTER, 13, -1},
        {"Space in a one-line entry", ON_FIELD, ALLEGRO_KEY_SPACE, ' ', -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        records.clear();
        // A new dialog per case: each is closed at the end of its case and destroyed by the
        // fixture.
        QVGUI_DIALOG *d = new_dialog();
        char text[16] = "ab", lines[64] = "one";
        QVGUI_ELEMENT *field = add(qvgui_edit_proc, 0, 0, 100, 20, c.focus == ON_FIELD ? QVGUI_D_SETFOCUS : 0, 0, d);
        field->d1 = 10;
        field->dp = text;
        QVGUI_ELEMENT *box = add(qvgui_editbox_proc, 0, 100, 100, 40, c.focus == ON_EDITBOX ? QVGUI_D_SETFOCUS : 0, 0, d);
        box->d1 = 60;
        box->dp = lines;
        box->dp_size = sizeof lines;
        add(qvgui_push_button_proc, 0, 30, 60, 20, QVGUI_D_EXIT | (c.focus == ON_OTHER_BUTTON ? QVGUI_D_SETFOCUS : 0),
            0, d);
        add(qvgui_push_button_proc, 70, 30, 60, 20, QVGUI_D_EXIT | QVGUI_D_DEFAULT, 0, d);
        show(0, d);
        input.press_key(c.key, c.unichar);
        qvgui_logic();
        if (c.closed_by < 0) {
            EXPECT_EQ(1, qvgui_get_active_dialogs());
            EXPECT_EQ(0, next_close()) << "nothing closed it";
            close_all_dialogs();
        } else {
            EXPECT_EQ(0, qvgui_get_active_dialogs());
            intptr_t index = -1;
            EXPECT_EQ(QVGUI_EVENT_CLOSE, next_close(&index));
            EXPECT_EQ(c.closed_by, index);
        }
        if (c.focus == ON_EDITBOX) {
            // The Return went into the text as a newline after "one".
            EXPECT_STREQ(lines, "one\n") << "Return made a new line";
        }
    }
}

// Starting from 4, Tab passes disabled 5, then 6 and 7, wraps past hidden 1 to 0 and 2, and
// reaches 4 again after 3 declines. Shift+Tab walks the same ring backwards.
TEST_F(PlayerTest, TabAndShiftTabWrapAroundSkippingHiddenDisabledAndDeclining)
{
    // Focusable: 0, 2, 4, 6, 7 (five, the focus on the third).
    add(focusable_proc, 0, 0, 10, 10);
    add(focusable_proc, 0, 0, 10, 10, QVGUI_D_HIDDEN);
    add(focusable_proc, 0, 0, 10, 10);
    add(declining_proc, 0, 0, 10, 10);
    add(focusable_proc, 0, 0, 10, 10, QVGUI_D_SETFOCUS);
    add(focusable_proc, 0, 0, 10, 10, QVGUI_D_DISABLED);
    add(focusable_proc, 0, 0, 10, 10);
    add(focusable_proc, 0, 0, 10, 10);
    struct Case {
        bool shift;
        std::vector<int> order;
    } cases[] = {{false, {6, 7, 0, 2, 4}}, {true, {2, 0, 7, 6, 4}}};
    for (const Case &c : cases) {
        QVGUI_DIALOG_PLAYER *p = show();
        // Showing again resets the focus to the QVGUI_D_SETFOCUS element.
        ASSERT_EQ(4, p->focus_obj);
        records.clear();
        if (c.shift)
            input.key_down(ALLEGRO_KEY_LSHIFT);
        std::vector<int> seen;
        for (size_t i = 0; i < c.order.size(); i++) {
            input.press_key(ALLEGRO_KEY_TAB, 9);
            qvgui_logic();
            seen.push_back(qvgui_find_dialog_focus(dialog->elements));
            EXPECT_EQ(seen.back(), p->focus_obj);
        }
        if (c.shift)
            input.key_up(ALLEGRO_KEY_LSHIFT);
        EXPECT_EQ(c.order, seen) << (c.shift ? "Shift+Tab" : "Tab");
        // The declining element was asked and passed over; hidden and
        // disabled ones were never asked.
        std::vector<int> asked = indexes(received(dialog->elements, QVGUI_MSG_WANTFOCUS));
        EXPECT_NE(asked.end(), std::find(asked.begin(), asked.end(), 3));
        EXPECT_EQ(asked.end(), std::find(asked.begin(), asked.end(), 1));
        EXPECT_EQ(asked.end(), std::find(asked.begin(), asked.end(), 5));
        // Each of the five moves sends exactly one GOTFOCUS and one LOSTFOCUS.
        EXPECT_EQ(c.order.size(), received(dialog->elements, QVGUI_MSG_GOTFOCUS).size());
        EXPECT_EQ(c.order.size(), received(dialog->elements, QVGUI_MSG_LOSTFOCUS).size());
        close_all_dialogs();
    }
}

TEST_F(PlayerTest, TabWithoutFocusStartsAtTheFirstElementBothWays)
{
    add(declining_proc, 0, 0, 10, 10);
    add(focusable_proc, 0, 0, 10, 10);
    add(focusable_proc, 0, 0, 10, 10);
    for (bool shift : {false, true}) {
        QVGUI_DIALOG_PLAYER *p = show();
        ASSERT_EQ(-1, qvgui_find_dialog_focus(dialog->elements));
        if (shift)
            input.key_down(ALLEGRO_KEY_RSHIFT);
        // Shift's release is queued after the Tab. Events are handled in queue order, so Shift is
        // still held when the Tab is seen.
        input.press_key(ALLEGRO_KEY_TAB, 9);
        if (shift)
            input.key_up(ALLEGRO_KEY_RSHIFT);
        qvgui_logic();
        // With no focus, both directions start at element 0, which declines, so both land on 1.
        EXPECT_EQ(1, p->focus_obj) << (shift ? "Shift+Tab" : "Tab") << ": element 0 declines, 1 is next";
        close_all_dialogs();
    }
}

TEST_F(PlayerTest, ClicksBecomeClickOrDoubleClickWhenTheTimerFires)
{
    add(focusable_proc, 10, 10, 50, 20);
    for (int clicks : {1, 2, 3}) {
        QVGUI_DIALOG_PLAYER *p = show();
        records.clear();
        input.move(20, 20);
        for (int i = 0; i < clicks; i++) {
            // Button 2 is used so the message argument can be checked against it below.
            input.press(2);
            input.release(2);
        }
        qvgui_logic();
        EXPECT_TRUE(received(dialog->elements, QVGUI_MSG_CLICK).empty());
        EXPECT_TRUE(received(dialog->elements, QVGUI_MSG_DCLICK).empty());
        // Clicks are only counted until the click timer fires; nothing has been delivered yet.
        EXPECT_EQ(clicks, p->click_count);
        // The click timer's period ends the sequence.
        for (int tries = 0; tries < 100 && received(dialog->elements, QVGUI_MSG_CLICK).empty() &&
                            received(dialog->elements, QVGUI_MSG_DCLICK).empty();
             tries++) {
            // Waits at most 100 times 0.1 s for the player's timer. Each pass lets qvgui_logic
            // handle what arrived.
            al_wait_for_event_timed(p->input_queue, nullptr, 0.1f);
            qvgui_logic();
        }
        std::vector<Record> single = received(dialog->elements, QVGUI_MSG_CLICK);
        std::vector<Record> dbl = received(dialog->elements, QVGUI_MSG_DCLICK);
        if (clicks == 1) {
            ASSERT_EQ(1u, single.size());
            EXPECT_EQ(2, single[0].c);
            EXPECT_TRUE(dbl.empty());
        } else {
            // Two or three clicks alike end as a single DCLICK.
            ASSERT_EQ(1u, dbl.size()) << clicks << " clicks";
            EXPECT_EQ(2, dbl[0].c);
            EXPECT_TRUE(single.empty());
        }
        // After delivery the sequence is cleared: no button and no count.
        EXPECT_EQ(-1, p->click_button);
        EXPECT_EQ(0, p->click_count);
        close_all_dialogs();
    }
}

TEST_F(PlayerTest, PressOnOneElementAndReleaseOnAnotherIsNoClick)
{
    add(focusable_proc, 10, 10, 50, 20);
    add(focusable_proc, 10, 40, 50, 20);
    QVGUI_DIALOG_PLAYER *p = show();
    input.move(20, 20);
    input.press();
    input.move(20, 50);
    input.release();
    qvgui_logic();
    // A release over a different element starts no click sequence and leaves its timer stopped.
    EXPECT_EQ(-1, p->click_obj);
    EXPECT_EQ(0, p->click_count);
    EXPECT_FALSE(al_get_timer_started(p->click_timer)) << "no click sequence runs";
    // The release went to the element under the pointer.
    std::vector<Record> ups = received(dialog->elements, QVGUI_MSG_MOUSEUP);
    ASSERT_EQ(1u, ups.size());
    EXPECT_EQ(1, ups[0].index);
}

TEST_F(PlayerTest, ShortcutsMatchTheTypedCharacterExactly)
{
    // The disabled and hidden 'a' elements must be skipped. Of the two eligible ones only the
    // first, index 2, may get the key.
    add(focusable_proc, 0, 0, 10, 10, QVGUI_D_DISABLED, 'a');
    add(focusable_proc, 0, 0, 10, 10, QVGUI_D_HIDDEN, 'a');
    add(focusable_proc, 0, 0, 10, 10, 0, 'a');
    add(focusable_proc, 0, 0, 10, 10, 0, 'a');
    add(focusable_proc, 0, 0, 10, 10, 0, 127);
    show();
    struct Case {
        int keycode, unichar;
        unsigned modifiers;
        int reached;
    } cases[] = {
        {ALLEGRO_KEY_A, 'A', ALLEGRO_KEYMOD_SHIFT, -1},
        {ALLEGRO_KEY_A, 'a', ALLEGRO_KEYMOD_CTRL, -1},
        {ALLEGRO_KEY_A, 'a', 0, 2},
        {ALLEGRO_KEY_DELETE, 0, 0, 4},
    };
    for (const Case &c : cases) {
        records.clear();
        // The dialog stays open across cases; only the records are cleared.
        input.key_char(c.keycode, c.unichar, c.modifiers);
        qvgui_logic();
        std::vector<int> keyed = indexes(received(dialog->elements, QVGUI_MSG_KEY));
        if (c.reached < 0)
            EXPECT_TRUE(keyed.empty()) << "character " << c.unichar;
        else
            EXPECT_EQ(std::vector<int>{c.reached}, keyed) << "character " << c.unichar;
    }
}

TEST_F(PlayerTest, PointerMovesTheFocusButAFieldKeepsItOverTheBackground)
{
    add(qvgui_box_proc, 0, 0, 200, 100);
    add(focusable_proc, 10, 10, 40, 20);
    add(field_proc, 60, 10, 40, 20);
    QVGUI_DIALOG_PLAYER *p = show();
    struct Step {
        int x, y;
        int focus;
    } steps[] = {
        {20, 20, 1},   // onto the button
        {70, 20, 2},   // onto the field
        {150, 60, 2},  // the background: the field keeps it
        {20, 20, 1},   // the button claims it
        {150, 60, -1}, // the background: the button lets it go
    };
    for (const Step &s : steps) {
        input.move(s.x, s.y);
        qvgui_logic();
        // qvgui_find_dialog_focus and the player's focus_obj must agree after each move.
        EXPECT_EQ(s.focus, qvgui_find_dialog_focus(dialog->elements)) << "at " << s.x << ", " << s.y;
        EXPECT_EQ(s.focus, p->focus_obj);
    }
    // The pointer's element carries the flag and got the enter and leave
    // messages.
    EXPECT_EQ(0, p->mouse_obj);
    EXPECT_EQ(0u, dialog->elements[1].flags & QVGUI_D_GOTMOUSE);
    // qvgui_box_proc records nothing, so only the enter and leave messages of elements 1 and 2
    // appear.
    EXPECT_EQ((std::vector<int>{1, 2, 1}), indexes(received(dialog->elements, QVGUI_MSG_GOTMOUSE)));
    EXPECT_EQ((std::vector<int>{1, 2, 1}), indexes(received(dialog->elements, QVGUI_MSG_LOSTMOUSE)));
    // The field's stored pointer position matches the background point the pointer was last moved
    // to.
    EXPECT_EQ(150, dialog->elements[2].mouse_x);
    EXPECT_EQ(60, dialog->elements[2].mouse_y);
}

TEST_F(PlayerTest, APausedDialogNeverSeesKeysTypedWhileCovered)
{
    add(focusable_proc, 0, 0, 10, 10, QVGUI_D_SETFOCUS);
    QVGUI_DIALOG *cover = new_dialog();
    add(focusable_proc, 0, 0, 10, 10, QVGUI_D_SETFOCUS, 0, cover);
    show();
    show(0, cover);
    input.key_char(ALLEGRO_KEY_X, 'x');
    qvgui_logic();
    // Both players are registered on the driver's source, but only the top one is handed the
    // character.
    EXPECT_EQ(1u, received(cover->elements, QVGUI_MSG_CHAR).size());
    qvgui_close_dialog(cover);
    ASSERT_EQ(1, qvgui_get_active_dialogs());
    qvgui_logic(); // the first dialog takes the waiting 'x' still paused, then resumes
    input.key_char(ALLEGRO_KEY_Y, 'y');
    qvgui_logic();
    std::vector<Record> chars = received(dialog->elements, QVGUI_MSG_CHAR);
    ASSERT_EQ(1u, chars.size());
    // The 'x' left in the first player's queue was consumed while paused, so only 'y' reaches its
    // element.
    EXPECT_EQ('y', chars[0].c);
}

TEST_F(PlayerTest, APressAnsweredWithCloseDoesNotClose)
{
    add(closing_press_proc, 0, 0, 50, 50);
    QVGUI_DIALOG_PLAYER *p = show();
    input.click_at(10, 10);
    qvgui_logic();
    EXPECT_EQ(1, qvgui_get_active_dialogs());
    EXPECT_EQ(1u, received(dialog->elements, QVGUI_MSG_MOUSEDOWN).size());
    // The player's result holds no close bit either.
    EXPECT_EQ(0u, p->res & QVGUI_D_CLOSE);
    EXPECT_EQ(0, next_close());
}

TEST_F(PlayerTest, ClosingTheMiddleOfThreeKeepsTheOrderAndTheTopWorking)
{
    QVGUI_DIALOG *d[3] = {dialog, new_dialog(), new_dialog()};
    QVGUI_DIALOG_PLAYER *p[3];
    for (int i = 0; i < 3; i++) {
        add(focusable_proc, 0, 0, 10, 10, QVGUI_D_SETFOCUS, 0, d[i]);
        p[i] = show(0, d[i]);
    }
    EXPECT_TRUE(qvgui_close_dialog_by_element(d[1]->elements));
    // A dialog already closed is no longer active, so a second close reports false.
    EXPECT_FALSE(qvgui_close_dialog_by_element(d[1]->elements)) << "no longer active";
    ASSERT_EQ(2, qvgui_get_active_dialogs());
    // The remaining players keep their order.
    EXPECT_EQ(p[0], qvgui_dialog_player[0]);
    EXPECT_EQ(p[2], qvgui_dialog_player[1]);
    EXPECT_EQ(1u, received(d[1]->elements, QVGUI_MSG_END).size());
    input.key_char(ALLEGRO_KEY_Z, 'z');
    qvgui_logic();
    EXPECT_EQ(1u, received(d[2]->elements, QVGUI_MSG_CHAR).size()) << "the top still takes keys";
    qvgui_close_dialog(d[2]);
    qvgui_logic();
    // The recorded character is the unichar 'w', not the Z keycode.
    input.key_char(ALLEGRO_KEY_Z, 'w');
    qvgui_logic();
    std::vector<Record> chars = received(d[0]->elements, QVGUI_MSG_CHAR);
    ASSERT_EQ(1u, chars.size()) << "the bottom one resumed";
    EXPECT_EQ('w', chars[0].c);
    qvgui_close_dialog(d[0]);
    // Closing the last dialog empties the stack and frees its array.
    EXPECT_EQ(0, qvgui_allocated_dialog_players) << "an empty stack frees its array";
    EXPECT_EQ(nullptr, qvgui_dialog_player);
}

TEST_F(PlayerTest, TheWindowsCloseButtonCancels)
{
    add(qvgui_box_proc, 0, 0, 10, 10);
    show();
    input.emit(InputDriver::blank(ALLEGRO_EVENT_DISPLAY_CLOSE));
    qvgui_logic();
    EXPECT_EQ(0, qvgui_get_active_dialogs());
    // The window's close event cancels the top dialog like Escape.
    EXPECT_EQ(QVGUI_EVENT_CANCEL, next_close());
}

TEST_F(PlayerTest, KeysTheDialogDoesNotUsePassOnToItsSource)
{
    add(declining_proc, 0, 0, 10, 10);
    QVGUI_DIALOG_PLAYER *p = show();
    ALLEGRO_EVENT_QUEUE *passed = al_create_event_queue();
    // The player's own event source carries the input it did not use.
    al_register_event_source(passed, qvgui_get_player_event_source(p));
    input.press_key(ALLEGRO_KEY_Q, 'q');
    // Tab is taken by the player, so it must not appear among the passed events.
    input.press_key(ALLEGRO_KEY_TAB, 9);
    qvgui_logic();
    std::vector<ALLEGRO_EVENT_TYPE> types;
    ALLEGRO_EVENT e;
    while (al_get_next_event(passed, &e)) {
        if (e.type == ALLEGRO_EVENT_KEY_DOWN || e.type == ALLEGRO_EVENT_KEY_CHAR || e.type == ALLEGRO_EVENT_KEY_UP) {
            EXPECT_EQ(ALLEGRO_KEY_Q, e.keyboard.keycode);
        }
        types.push_back(e.type);
        release_event(&e);
    }
    // Only 'q's three events may arrive, in their original order.
    std::vector<ALLEGRO_EVENT_TYPE> expected = {ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_EVENT_KEY_CHAR, ALLEGRO_EVENT_KEY_UP};
    EXPECT_EQ(expected, types);
    al_destroy_event_queue(passed);
}

TEST_F(PlayerTest, TheTickTimerReachesVisibleElements)
{
    add(declining_proc, 0, 0, 10, 10);
    add(declining_proc, 0, 0, 10, 10, QVGUI_D_HIDDEN);
    QVGUI_DIALOG_PLAYER *p = show();
    // Waits up to 50 times 0.1 s for the first tick.
    for (int tries = 0; tries < 50 && received(dialog->elements, QVGUI_MSG_TIMER).empty(); tries++) {
        al_wait_for_event_timed(p->input_queue, nullptr, 0.1f);
        qvgui_logic();
    }
    std::vector<int> ticked = indexes(received(dialog->elements, QVGUI_MSG_TIMER));
    ASSERT_FALSE(ticked.empty());
    EXPECT_EQ(ticked.end(), std::find(ticked.begin(), ticked.end(), 1)) << "hidden elements get no ticks";
}

TEST_F(PlayerTest, AFocusIndexPastTheEndIsDroppedSafely)
{
    add(focusable_proc, 0, 0, 10, 10);
    // Focus index 99 is past the one element; the player must drop it to -1, not use it.
    QVGUI_DIALOG_PLAYER *p = qvgui_init_dialog(dialog->elements, 99, 0, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, p);
    qvgui_start_dialog(p);
    input.attach(p);
    // With no focus, Enter reaches no element.
    input.press_key(ALLEGRO_KEY_ENTER, 13);
    qvgui_process_dialog(p);
    EXPECT_EQ(-1, p->focus_obj);
    EXPECT_TRUE(received(dialog->elements, QVGUI_MSG_KEY).empty());
    qvgui_stop_dialog(p);
    // Stop comes before shutdown, and shutdown sends END once.
    qvgui_shutdown_dialog(p);
    EXPECT_EQ(1u, received(dialog->elements, QVGUI_MSG_END).size());
}

TEST_F(PlayerTest, APlayerOutsideTheStackReportsItsCloseOnceAndStaysAlive)
{
    add(qvgui_box_proc, 0, 0, 10, 10);
    // Built with qvgui_init_dialog and qvgui_start_dialog, not qvgui_show_dialog, so the player is
    // not on the stack and stays the caller's to stop and shut down.
    QVGUI_DIALOG_PLAYER *p = qvgui_init_dialog(dialog->elements, -1, 0, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, p);
    qvgui_start_dialog(p);
    input.attach(p);
    ALLEGRO_EVENT_QUEUE *own = al_create_event_queue();
    al_register_event_source(own, qvgui_get_player_event_source(p));
    input.press_key(ALLEGRO_KEY_ESCAPE, 27);
    // The 'q' comes after the Escape has closed the dialog.
    input.press_key(ALLEGRO_KEY_Q, 'q');
    qvgui_process_dialog(p);
    int cancels = 0;
    ALLEGRO_EVENT e;
    while (al_get_next_event(own, &e)) {
        if (e.type == QVGUI_EVENT_CANCEL) {
            cancels++;
            // data4 carries the player that cancelled.
            EXPECT_EQ(p, reinterpret_cast<QVGUI_DIALOG_PLAYER *>(e.user.data4));
        }
        release_event(&e);
    }
    EXPECT_EQ(1, cancels);
    al_destroy_event_queue(own);
    qvgui_stop_dialog(p);
    qvgui_shutdown_dialog(p);
}

TEST_F(PlayerTest, SetFocusElementForcesTheFocusInTheTopDialogOnly)
{
    add(field_proc, 0, 0, 10, 10, QVGUI_D_SETFOCUS);
    add(focusable_proc, 0, 20, 10, 10);
    add(declining_proc, 0, 40, 10, 10);
    QVGUI_DIALOG_PLAYER *p = show();
    ASSERT_EQ(0, p->focus_obj);
    // The field refuses to lose the focus when asked, yet qvgui_set_focus_element moves it anyway
    // and reports that everything needs a redraw.
    EXPECT_NE(0, qvgui_set_focus_element(&dialog->elements[1]) & QVGUI_D_REDRAW_ALL);
    EXPECT_EQ(1, p->focus_obj);
    // A declining element takes it from an element that lets go.
    qvgui_set_focus_element(&dialog->elements[2]);
    // Element 1 lets go, but element 2 declines, so no element holds the focus.
    EXPECT_EQ(-1, p->focus_obj);
    QVGUI_ELEMENT outside = {};
    // An element of no active dialog gives 0.
    EXPECT_EQ(0, qvgui_set_focus_element(&outside));
}

TEST_F(PlayerTest, RenderDrawsEveryDialogBottomToTopOnTheTarget)
{
    add(qvgui_box_proc, 0, 0, 20, 20);
    QVGUI_DIALOG *second = new_dialog();
    QVGUI_THEME red = *qvgui_get_default_theme();
    // Color 1 of every theme state is set to red, which the test expects at the second box's
    // pixels.
    for (QVGUI_THEME_STATE &s : red.state)
        s.color[1] = al_map_rgb(255, 0, 0);
    qvgui_dialog_add_element(second, &red, qvgui_box_proc, 10, 10, 20, 20, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    show();
    show(0, second);
    ALLEGRO_BITMAP *target = al_create_bitmap(40, 40);
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP);
    al_set_target_bitmap(target);
    // Blue marks pixels no dialog draws.
    al_clear_to_color(al_map_rgb(0, 0, 255));
    qvgui_render();
    al_restore_state(&state);
    EXPECT_EQ((TestRGBA{255, 255, 255, 255}), test_pixel(target, 5, 5)) << "the first dialog's white box";
    EXPECT_EQ((TestRGBA{255, 0, 0, 255}), test_pixel(target, 15, 15)) << "the second drawn over it";
    EXPECT_EQ((TestRGBA{0, 0, 255, 255}), test_pixel(target, 35, 5));
    al_destroy_bitmap(target);
}

TEST_F(PlayerTest, AModalRunDrawsAndPumpsItsPlayerUntilItCloses)
{
    // Without input the only answers come from timer ticks, which name no
    // closing element: the run ends cancelled.
    add(declining_proc, 0, 0, 10, 10);
    QVGUI_ELEMENT *closer = add(closing_timer_proc, 0, 0, 10, 10);
    // The callback records DRAW messages itself because record drops them. The -2 index marks them
    // apart from records made by record.
    closer->callback = [](int msg, QVGUI_ELEMENT *d, int c) {
        if (msg == QVGUI_MSG_DRAW)
            records.push_back({d->root, -2, msg, c});
        return QVGUI_D_O_K;
    };
    ALLEGRO_BITMAP *target = al_create_bitmap(16, 16);
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP);
    // The run draws, so a target bitmap is set for it and restored afterwards.
    al_set_target_bitmap(target);
    EXPECT_EQ(-1, qvgui_do_dialog_interval(dialog->elements, 0.01, 0));
    al_restore_state(&state);
    al_destroy_bitmap(target);
    EXPECT_FALSE(received(dialog->elements, QVGUI_MSG_DRAW).empty()) << "drawn before it closed";
    EXPECT_FALSE(received(dialog->elements, QVGUI_MSG_TIMER).empty());
    // Both elements get END once each.
    EXPECT_EQ(2u, received(dialog->elements, QVGUI_MSG_END).size());
    EXPECT_EQ(0, qvgui_get_active_dialogs()) << "a modal run is not on the stack";
}

namespace {

QVGUI_DIALOG *shown_from_callback = nullptr;
QVGUI_DIALOG *closed_from_callback = nullptr;
// Used as a push button's dp2 callback. It shows and closes whichever dialogs the two globals name
// and returns 1.
int show_or_close_callback(QVGUI_ELEMENT *, void *)
{
    if (shown_from_callback)
        qvgui_show_dialog(shown_from_callback, nullptr, 0, nullptr);
    if (closed_from_callback)
        qvgui_close_dialog(closed_from_callback);
    return 1;
}

} // namespace

TEST_F(PlayerTest, AButtonMayCloseItsOwnDialog)
{
    QVGUI_ELEMENT *button = add(qvgui_push_button_proc, 0, 0, 50, 20, QVGUI_D_EXIT | QVGUI_D_SETFOCUS);
    button->dp2 = reinterpret_cast<void *>(show_or_close_callback);
    add(focusable_proc, 0, 30, 50, 20);
    shown_from_callback = nullptr;
    // The button closes its own dialog from inside its activation.
    closed_from_callback = dialog;
    show();
    input.press_key(ALLEGRO_KEY_ENTER, 13);
    input.press_key(ALLEGRO_KEY_TAB, 9); // after the close: never handled
    qvgui_logic();
    // Reset before anything else can run, so the later show does not close again.
    closed_from_callback = nullptr;
    EXPECT_EQ(0, qvgui_get_active_dialogs());
    EXPECT_EQ(1u, received(dialog->elements, QVGUI_MSG_END).size()) << "END reached the recording element";
    // The Tab queued after the close never moved the focus to element 1.
    EXPECT_TRUE(received(dialog->elements, QVGUI_MSG_GOTFOCUS).empty());
    // It shows again normally.
    show();
    EXPECT_EQ(1, qvgui_get_active_dialogs());
}

TEST_F(PlayerTest, AButtonMayShowAnotherDialogOverItsOwn)
{
    // Without QVGUI_D_EXIT the button's activation only runs the callback.
    QVGUI_ELEMENT *button = add(qvgui_push_button_proc, 0, 0, 50, 20, QVGUI_D_SETFOCUS);
    button->dp2 = reinterpret_cast<void *>(show_or_close_callback);
    QVGUI_DIALOG *next = new_dialog();
    add(focusable_proc, 0, 0, 10, 10, QVGUI_D_SETFOCUS, 0, next);
    shown_from_callback = next;
    closed_from_callback = nullptr;
    QVGUI_DIALOG_PLAYER *first = show();
    input.press_key(ALLEGRO_KEY_SPACE, ' ');
    input.key_char(ALLEGRO_KEY_Q, 'q'); // typed before the new dialog appeared
    qvgui_logic();
    shown_from_callback = nullptr;
    ASSERT_EQ(2, qvgui_get_active_dialogs());
    // The first player pauses as soon as the second is shown, so the 'q' still queued for it is
    // not handled as input.
    EXPECT_TRUE(first->paused) << "paused at once";
    // The dialog shown from the callback was not attached by show, so the driver is attached to it
    // here.
    input.attach(top_player());
    input.key_char(ALLEGRO_KEY_R, 'r');
    qvgui_logic();
    std::vector<Record> chars = received(next->elements, QVGUI_MSG_CHAR);
    ASSERT_EQ(1u, chars.size());
    // Only 'r' reaches the new dialog; the 'q' typed earlier never does.
    EXPECT_EQ('r', chars[0].c);
    qvgui_close_dialog(next);
    qvgui_logic();
    // Closing the top dialog and running logic unpauses the one below.
    EXPECT_FALSE(first->paused);
}
