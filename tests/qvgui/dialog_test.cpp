// Dialogs: the builder, messages to one element and to a dialog with the hook
// rules, lookups, the bounding box and placement.
#include "qvgui/qvgui.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

namespace {

// Records every message an element procedure receives.
struct Received {
    // The element pointer lets tests check which element was asked.
    QVGUI_ELEMENT *element;
    int msg, c;
};
// The procedures are free functions, so their record and answers live in globals that SetUp resets
// before each test.
std::vector<Received> received;
int proc_answer = QVGUI_D_O_K;

int recording_proc(int msg, QVGUI_ELEMENT *d, int c)
{
    received.push_back({d, msg, c});
    return proc_answer;
}

// Refuses only WANTMOUSE, so qvgui_find_mouse_object passes over this element while other messages
// are still recorded.
int dont_want_mouse_proc(int msg, QVGUI_ELEMENT *d, int c)
{
    recording_proc(msg, d, c);
    return msg == QVGUI_MSG_WANTMOUSE ? QVGUI_D_DONTWANTMOUSE : QVGUI_D_O_K;
}

int hook_answer = QVGUI_D_O_K;
int hook_calls = 0;
// Counts its calls so tests can show when a hook is skipped.
int hook(int, QVGUI_ELEMENT *, int)
{
    hook_calls++;
    return hook_answer;
}

class DialogTest : public ::testing::Test {
protected:
    QVGUI_DIALOG *dialog = nullptr;

    void SetUp() override
    {
        received.clear();
        proc_answer = QVGUI_D_O_K;
        hook_answer = QVGUI_D_O_K;
        hook_calls = 0;
        dialog = qvgui_create_dialog();
        ASSERT_NE(nullptr, dialog);
    }

    void TearDown() override
    {
        qvgui_destroy_dialog(dialog);
        // A dialog element added without a theme makes the default theme. It is destroyed here if
        // it was made, so the next test starts without one.
        if (QVGUI_THEME *t = qvgui_get_default_theme_if_made())
            qvgui_destroy_theme(t);
        qvgui_unload_resources(nullptr, true);
    }

    QVGUI_ELEMENT *add(int x, int y, int w, int h, uint64_t flags = 0, QVGUI_ELEMENT_PROC proc = recording_proc)
    {
        // Passing a null theme means the element gets the default theme.
        return qvgui_dialog_add_element(dialog, nullptr, proc, x, y, w, h, 0, flags, 0, 0, nullptr, nullptr, nullptr);
    }

    static bool is_zero(const QVGUI_ELEMENT &e)
    {
        // A value-initialised element is the all-zero end marker that dialog walks stop at.
        static const QVGUI_ELEMENT zero = {};
        return std::memcmp(&e, &zero, sizeof e) == 0;
    }
};

} // namespace

TEST_F(DialogTest, BuilderStoresExactlyTheGivenFields)
{
    EXPECT_EQ(0, dialog->count);
    // A new dialog has no elements and QVGUI_DIALOG_STEP slots (128, per the next test).
    EXPECT_EQ(QVGUI_DIALOG_STEP, dialog->allocated);
    int text = 0;
    QVGUI_THEME theme = {};
    // A flag bit above bit 31 checks that flags are kept as 64 bits. id, callback and root are not
    // builder arguments and must come back zero.
    QVGUI_ELEMENT *e = qvgui_dialog_add_element(dialog, &theme, recording_proc, 1, 2, 3, 4, 'k',
                                                0x100000000ull | QVGUI_D_EXIT, 5, 6, &text, &theme, dialog);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(&dialog->elements[0], e);
    EXPECT_EQ(recording_proc, e->proc);
    EXPECT_EQ(1, e->x);
    EXPECT_EQ(2, e->y);
    EXPECT_EQ(3, e->w);
    EXPECT_EQ(4, e->h);
    EXPECT_EQ(&theme, e->theme);
    EXPECT_EQ('k', e->key);
    EXPECT_EQ(0x100000000ull | QVGUI_D_EXIT, e->flags);
    EXPECT_EQ(5, e->d1);
    EXPECT_EQ(6, e->d2);
    EXPECT_EQ(&text, e->dp);
    EXPECT_EQ(&theme, e->dp2);
    EXPECT_EQ(dialog, e->dp3);
    EXPECT_EQ(0, e->id);
    EXPECT_EQ(nullptr, e->callback);
    EXPECT_EQ(nullptr, e->root);
    EXPECT_EQ(1, dialog->count);

    QVGUI_ELEMENT *d = add(0, 0, 1, 1);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(qvgui_get_default_theme(), d->theme) << "no theme means the default theme";
}

TEST_F(DialogTest, SlotsGrowBy128AndAlwaysEndWithAZeroElement)
{
    // One slot is always kept for the zero end element, so 127 elements fill 128 slots. The 128th
    // element grows the array by one step, to 256, keeping the existing elements; the 256th grows
    // it to 384.
    for (int i = 0; i < 127; i++)
        ASSERT_NE(nullptr, add(i, 0, 1, 1));
    EXPECT_EQ(128, dialog->allocated) << "127 elements fit in 128 slots";
    EXPECT_TRUE(is_zero(dialog->elements[127]));
    ASSERT_NE(nullptr, add(127, 0, 1, 1));
    EXPECT_EQ(128, dialog->count);
    EXPECT_EQ(256, dialog->allocated);
    EXPECT_TRUE(is_zero(dialog->elements[128]));
    for (int i = 0; i < 128; i++)
        EXPECT_EQ(i, dialog->elements[i].x) << "kept across the growth";
    for (int i = 128; i < 255; i++)
        ASSERT_NE(nullptr, add(i, 0, 1, 1));
    EXPECT_EQ(256, dialog->allocated);
    ASSERT_NE(nullptr, add(255, 0, 1, 1));
    EXPECT_EQ(384, dialog->allocated);
    EXPECT_TRUE(is_zero(dialog->elements[256]));
}

TEST_F(DialogTest, CentreDialogBuilderUsesItsElements)
{
    add(10, 20, 100, 50);
    // The single 100 × 50 box is centred in 300 × 200: x = (300 - 100) / 2 = 100 and y = (200 -
    // 50) / 2 = 75.
    qvgui_center_dialog(dialog, 300, 200);
    EXPECT_EQ(100, dialog->elements[0].x);
    EXPECT_EQ(75, dialog->elements[0].y);
}

TEST_F(DialogTest, ObjectMessageHookRules)
{
    QVGUI_ELEMENT *e = add(0, 0, 10, 10);
    proc_answer = QVGUI_D_REDRAW;

    // No hook: the procedure's answer.
    EXPECT_EQ(QVGUI_D_REDRAW, qvgui_object_message(e, QVGUI_MSG_KEY, 7));
    ASSERT_EQ(1u, received.size());
    EXPECT_EQ(QVGUI_MSG_KEY, received[0].msg);
    EXPECT_EQ(7, received[0].c);

    // A hook's answer is OR-ed with the procedure's.
    e->callback = hook;
    hook_answer = QVGUI_D_USED_CHAR;
    EXPECT_EQ(QVGUI_D_REDRAW | QVGUI_D_USED_CHAR, qvgui_object_message(e, QVGUI_MSG_KEY, 0));
    EXPECT_EQ(1, hook_calls);
    EXPECT_EQ(2u, received.size());

    // SKIP_PROC with REDRAWME: 0x4 comes back, the element is not dirtied and
    // the procedure is not called.
    hook_answer = QVGUI_D_SKIP_PROC | QVGUI_D_REDRAWME;
    EXPECT_EQ(QVGUI_D_REDRAWME, qvgui_object_message(e, QVGUI_MSG_KEY, 0));
    EXPECT_EQ(0u, e->flags & QVGUI_D_DIRTY);
    EXPECT_EQ(2u, received.size());

    // REDRAWME otherwise becomes the dirty flag.
    hook_answer = QVGUI_D_REDRAWME;
    // Without SKIP_PROC, REDRAWME from the hook is dropped from the answer and becomes the
    // element's dirty flag. The procedure's REDRAW still comes back.
    EXPECT_EQ(QVGUI_D_REDRAW, qvgui_object_message(e, QVGUI_MSG_KEY, 0));
    EXPECT_NE(0u, e->flags & QVGUI_D_DIRTY);
}

TEST_F(DialogTest, DrawSetsTheClipAndSkipsHiddenElements)
{
    ALLEGRO_BITMAP *target = al_create_bitmap(50, 50);
    ALLEGRO_STATE state;
    // The target bitmap is saved and restored around the test, so other tests keep their own
    // target.
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP);
    al_set_target_bitmap(target);
    QVGUI_ELEMENT *e = add(3, 4, 20, 10);
    EXPECT_EQ(0, qvgui_object_message(e, QVGUI_MSG_DRAW, 0));
    int cx, cy, cw, ch;
    al_get_clipping_rectangle(&cx, &cy, &cw, &ch);
    // A DRAW message sets the clip to the element's own rectangle before drawing.
    EXPECT_EQ(3, cx);
    EXPECT_EQ(4, cy);
    EXPECT_EQ(20, cw);
    EXPECT_EQ(10, ch);
    e->flags |= QVGUI_D_HIDDEN;
    e->callback = hook;
    // A hidden element gets no DRAW: the answer is 0 and even the hook is not called, though it
    // would return CLOSE.
    hook_answer = QVGUI_D_CLOSE;
    EXPECT_EQ(0, qvgui_object_message(e, QVGUI_MSG_DRAW, 0));
    EXPECT_EQ(0, hook_calls);
    al_restore_state(&state);
    al_destroy_bitmap(target);
}

TEST_F(DialogTest, DialogMessageSkipsHiddenExceptForcedMessages)
{
    add(0, 0, 1, 1);
    add(0, 0, 1, 1, QVGUI_D_HIDDEN);
    add(0, 0, 1, 1);
    struct Case {
        int msg;
        size_t reached;
    } cases[] = {{QVGUI_MSG_DRAW, 2}, {QVGUI_MSG_START, 3}, {QVGUI_MSG_END, 3}, {QVGUI_MSG_TIMER, 2},
                 {QVGUI_MSG_IDLE, 2}, {QVGUI_MSG_USER, 3},  {QVGUI_MSG_USER + 7, 3}};
    for (const Case &c : cases) {
        received.clear();
        qvgui_dialog_message(dialog->elements, c.msg, 0, nullptr);
        EXPECT_EQ(c.reached, received.size()) << "message " << c.msg;
    }
}

TEST_F(DialogTest, DialogMessageNamesTheAnsweringElement)
{
    add(0, 0, 1, 1);
    QVGUI_ELEMENT *second = add(0, 0, 1, 1);
    second->callback = hook;
    // The second element's hook closes the dialog, so player.obj is set to its index, 1.
    hook_answer = QVGUI_D_CLOSE | QVGUI_D_SKIP_PROC;
    QVGUI_DIALOG_PLAYER player = {};
    player.obj = -1;
    EXPECT_EQ(QVGUI_D_CLOSE, qvgui_dialog_message(dialog->elements, QVGUI_MSG_KEY, 0, &player));
    EXPECT_EQ(1, player.obj);

    // TIMER, IDLE and DRAW answers do not name an element.
    player.obj = -1;
    hook_answer = QVGUI_D_REDRAW | QVGUI_D_SKIP_PROC;
    for (int msg : {QVGUI_MSG_TIMER, QVGUI_MSG_IDLE, QVGUI_MSG_DRAW}) {
        EXPECT_EQ(QVGUI_D_REDRAW, qvgui_dialog_message(dialog->elements, msg, 0, &player));
        EXPECT_EQ(-1, player.obj) << msg;
    }
    // Without a player the answer is still returned.
    EXPECT_EQ(QVGUI_D_REDRAW, qvgui_dialog_message(dialog->elements, QVGUI_MSG_KEY, 0, nullptr));
}

TEST_F(DialogTest, IdleTurnsDirtyElementsIntoARedraw)
{
    QVGUI_ELEMENT *a = add(0, 0, 1, 1, QVGUI_D_DIRTY);
    QVGUI_ELEMENT *b = add(0, 0, 1, 1, QVGUI_D_DIRTY | QVGUI_D_HIDDEN);
    // IDLE turns each visible dirty element into a REDRAW answer and clears its flag. A hidden
    // element keeps its flag, so a second IDLE answers 0.
    EXPECT_EQ(QVGUI_D_REDRAW, qvgui_dialog_message(dialog->elements, QVGUI_MSG_IDLE, 0, nullptr));
    EXPECT_EQ(0u, a->flags & QVGUI_D_DIRTY);
    EXPECT_NE(0u, b->flags & QVGUI_D_DIRTY) << "hidden elements stay dirty";
    EXPECT_EQ(0, qvgui_dialog_message(dialog->elements, QVGUI_MSG_IDLE, 0, nullptr));
}

TEST_F(DialogTest, MouseObjectIsTheTopmostWillingElement)
{
    add(0, 0, 100, 100);     // 0: background
    add(10, 10, 20, 20);     // 1
    add(20, 20, 20, 20);     // 2: overlaps 1
    add(50, 50, 10, 10, QVGUI_D_HIDDEN);
    add(70, 70, 10, 10, QVGUI_D_DISABLED);
    add(5, 60, 10, 10, 0, dont_want_mouse_proc);
    struct Case {
        int x, y, expected;
    } cases[] = {
        {25, 25, 2}, {15, 15, 1}, {29, 29, 2}, {30, 15, 0}, {15, 30, 0}, {39, 39, 2}, {40, 40, 0},
        {55, 55, 0}, {75, 75, 0}, {8, 65, 0},  {100, 50, -1}, {50, 100, -1}, {-1, 0, -1}, {0, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.expected, qvgui_find_mouse_object(dialog->elements, c.x, c.y)) << c.x << "," << c.y;

    // Only candidates are asked whether they want the pointer.
    received.clear();
    // At (55, 55) the hidden element also covers the point, yet only the background, the sole
    // visible enabled element there, receives WANTMOUSE.
    qvgui_find_mouse_object(dialog->elements, 55, 55);
    for (const Received &r : received) {
        EXPECT_EQ(QVGUI_MSG_WANTMOUSE, r.msg);
        EXPECT_EQ(&dialog->elements[0], r.element);
    }
}

TEST_F(DialogTest, FocusAndIdLookups)
{
    add(0, 0, 1, 1)->id = 7;
    add(0, 0, 1, 1)->id = 3;
    add(0, 0, 1, 1)->id = 3;
    add(0, 0, 1, 1, QVGUI_D_GOTFOCUS)->id = 9;
    QVGUI_ELEMENT *els = dialog->elements;

    // The focus is the index of the element flagged QVGUI_D_GOTFOCUS, 3 here, and -1 once that
    // flag is gone.
    EXPECT_EQ(3, qvgui_find_dialog_focus(els));
    EXPECT_EQ(&els[0], qvgui_find_widget_id(els, 7));
    // With a duplicated id, the first element carrying it is returned.
    EXPECT_EQ(&els[1], qvgui_find_widget_id(els, 3));
    EXPECT_EQ(nullptr, qvgui_find_widget_id(els, 42));

    EXPECT_EQ(9, qvgui_index_to_id(els, 3));
    // An index at the end element, past it, or negative gives id 0.
    EXPECT_EQ(0, qvgui_index_to_id(els, 4)) << "the end element";
    EXPECT_EQ(0, qvgui_index_to_id(els, 5));
    EXPECT_EQ(0, qvgui_index_to_id(els, -1));

    // Id 0 gives -1. An id on element 0, on no element, or on several elements all give 0.
    EXPECT_EQ(-1, qvgui_id_to_index(els, 0));
    EXPECT_EQ(3, qvgui_id_to_index(els, 9));
    EXPECT_EQ(0, qvgui_id_to_index(els, 7)) << "on element 0";
    EXPECT_EQ(0, qvgui_id_to_index(els, 42)) << "carried by none";
    EXPECT_EQ(0, qvgui_id_to_index(els, 3)) << "carried by several";

    EXPECT_TRUE(qvgui_id_is_unique(els, 7));
    EXPECT_FALSE(qvgui_id_is_unique(els, 3));
    EXPECT_FALSE(qvgui_id_is_unique(els, 42));
    // An id counts as unique only when exactly one element carries it, so 0 and absent ids are not
    // unique.
    EXPECT_FALSE(qvgui_id_is_unique(els, 0));

    // get_unique_id returns the smallest positive id not in use: 1 while the ids are 7, 3, 3 and
    // 9, and 3 once 1 and 2 are taken as well.
    EXPECT_EQ(1, get_unique_id(els));
    els[1].id = 1;
    els[2].id = 2;
    EXPECT_EQ(3, get_unique_id(els)) << "1, 2, 7 and 9 are taken";

    els[3].flags = 0;
    EXPECT_EQ(-1, qvgui_find_dialog_focus(els));
}

TEST_F(DialogTest, LookupsOnAnEmptyDialog)
{
    QVGUI_ELEMENT *els = dialog->elements;
    EXPECT_FALSE(qvgui_id_is_unique(els, 5));
    EXPECT_EQ(1, get_unique_id(els));
    EXPECT_EQ(-1, qvgui_find_mouse_object(els, 0, 0));
    int min_x, min_y, max_x, max_y;
    qvgui_get_dialog_bounding_box(els, &min_x, &min_y, &max_x, &max_y);
    // With no elements the box stays at its starting extremes, INT_MAX for the minimums and
    // INT_MIN for the maximums.
    EXPECT_EQ(INT_MAX, min_x);
    EXPECT_EQ(INT_MAX, min_y);
    EXPECT_EQ(INT_MIN, max_x);
    EXPECT_EQ(INT_MIN, max_y);
    // Centring and positioning an empty dialog change nothing and add no elements.
    qvgui_centre_dialog(els, 300, 200);
    qvgui_position_dialog(els, 5, 5);
    EXPECT_EQ(0, dialog->count);
}

TEST_F(DialogTest, BoundingBoxCentringAndPositioning)
{
    add(10, 20, 60, 10);
    add(50, 40, 60, 30, QVGUI_D_HIDDEN);
    int min_x, min_y, max_x, max_y;
    // Hidden elements still count toward the box, so it reaches 50 + 60 = 110 and 40 + 30 = 70.
    qvgui_get_dialog_bounding_box(dialog->elements, &min_x, &min_y, &max_x, &max_y);
    EXPECT_EQ(10, min_x);
    EXPECT_EQ(20, min_y);
    EXPECT_EQ(110, max_x);
    EXPECT_EQ(70, max_y);

    // The 100 × 50 box is centred in 300 × 200, so its corner moves from (10, 20) to (100, 75).
    // Every element moves by the same (90, 55).
    qvgui_centre_dialog(dialog->elements, 300, 200);
    EXPECT_EQ(100, dialog->elements[0].x) << "moved by 90";
    EXPECT_EQ(75, dialog->elements[0].y) << "moved by 55";
    EXPECT_EQ(140, dialog->elements[1].x);
    EXPECT_EQ(95, dialog->elements[1].y);

    // Larger than the area: centred, starting at a negative coordinate.
    qvgui_centre_dialog(dialog->elements, 50, 21);
    qvgui_get_dialog_bounding_box(dialog->elements, &min_x, &min_y, &max_x, &max_y);
    EXPECT_EQ(-25, min_x);
    EXPECT_EQ(-14, min_y) << "(21 - 50) / 2 truncates toward zero";

    // Positioning moves the box's top-left to (7, 8) and keeps its 100 × 50 size.
    qvgui_position_dialog(dialog->elements, 7, 8);
    qvgui_get_dialog_bounding_box(dialog->elements, &min_x, &min_y, &max_x, &max_y);
    EXPECT_EQ(7, min_x);
    EXPECT_EQ(8, min_y);
    EXPECT_EQ(107, max_x);
    EXPECT_EQ(58, max_y);
}
