// Check boxes, radio buttons, sliders and lists in a running dialog, driven
// with input events: toggling, the radio group, dragging and the wheel.
#include "player_driver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> slider_values;
int note_value(void *, int value)
{
    slider_values.push_back(value);
    return QVGUI_D_O_K;
}

const char *get_number(int index, int *count, void *)
{
    static const char *const numbers[] = {"zero", "one", "two", "three", "four", "five",
                                          "six", "seven", "eight", "nine", "ten", "eleven"};
    if (index < 0) {
        *count = 12;
        return nullptr;
    }
    return numbers[index];
}

class ToggleInDialogTest : public PlayerFixture {
protected:
    QVGUI_DIALOG *dialog = nullptr;

    void SetUp() override
    {
        PlayerFixture::SetUp();
        slider_values.clear();
        dialog = new_dialog();
        // A background to release on.
        add(qvgui_box_proc, 0, 0, 400, 300, 0);
    }

    QVGUI_ELEMENT *add(QVGUI_ELEMENT_PROC proc, int x, int y, int w, int h, uint64_t flags, int d1 = 0, int d2 = 0,
                       void *dp = nullptr, void *dp2 = nullptr)
    {
        return qvgui_dialog_add_element(dialog, nullptr, proc, x, y, w, h, 0, flags, d1, d2, dp, dp2, nullptr);
    }

    void show()
    {
        ASSERT_TRUE(qvgui_show_dialog(dialog, nullptr, 0, nullptr));
        input.attach(top_player());
    }

    static bool selected(const QVGUI_ELEMENT *e) { return (e->flags & QVGUI_D_SELECTED) != 0; }
};

} // namespace

TEST_F(ToggleInDialogTest, CheckBoxTogglesOnActivationAndReleaseInside)
{
    QVGUI_ELEMENT *check = add(qvgui_check_proc, 10, 10, 100, 20, QVGUI_D_SETFOCUS, 0, 0, (void *)"Grid");
    show();
    std::vector<bool> seen;
    auto step = [&] {
        qvgui_logic();
        seen.push_back(selected(check));
    };
    input.press_key(ALLEGRO_KEY_ENTER, 13);
    step();
    input.press_key(ALLEGRO_KEY_SPACE, ' ');
    step();
    input.click_at(20, 20);
    step();
    input.move(20, 20);
    input.press();
    input.move(300, 200);
    input.release(); // released outside: unchanged
    step();
    EXPECT_EQ((std::vector<bool>{true, false, true, true}), seen);
    EXPECT_EQ(1, qvgui_get_active_dialogs());
}

TEST_F(ToggleInDialogTest, RadioButtonReleasesTheOthersOfItsGroup)
{
    QVGUI_ELEMENT *one[3], *two[2];
    for (int i = 0; i < 3; i++)
        one[i] = add(qvgui_radio_proc, 10, 10 + 30 * i, 100, 20, 0, 1);
    for (int i = 0; i < 2; i++)
        two[i] = add(qvgui_radio_proc, 200, 10 + 30 * i, 100, 20, 0, 2);
    one[0]->flags |= QVGUI_D_SELECTED;
    one[2]->flags |= QVGUI_D_SELECTED | QVGUI_D_SETFOCUS; // two selected: the next selection settles it
    two[0]->flags |= QVGUI_D_SELECTED;
    show();

    auto group_one = [&] {
        return std::vector<bool>{selected(one[0]), selected(one[1]), selected(one[2])};
    };
    // Activating the focused, selected one changes nothing.
    input.press_key(ALLEGRO_KEY_ENTER, 13);
    qvgui_logic();
    EXPECT_EQ((std::vector<bool>{true, false, true}), group_one());

    // A left-button release on the middle one selects it alone.
    input.click_at(20, 45);
    qvgui_logic();
    EXPECT_EQ((std::vector<bool>{false, true, false}), group_one());
    EXPECT_TRUE(selected(two[0])) << "group 2 is left alone";
    EXPECT_FALSE(selected(two[1]));

    // Activation (the focus followed the pointer onto the middle one; Tab
    // moves it on to the last).
    input.press_key(ALLEGRO_KEY_TAB, '\t');
    input.press_key(ALLEGRO_KEY_SPACE, ' ');
    qvgui_logic();
    EXPECT_EQ((std::vector<bool>{false, false, true}), group_one());
    EXPECT_TRUE(selected(two[0]));

    // Clicking the selected one keeps it selected.
    input.click_at(20, 75);
    qvgui_logic();
    EXPECT_EQ((std::vector<bool>{false, false, true}), group_one());
    EXPECT_FALSE(one[2]->flags & QVGUI_D_PRESSED);

    input.click_at(210, 45);
    qvgui_logic();
    EXPECT_FALSE(selected(two[0]));
    EXPECT_TRUE(selected(two[1]));
    EXPECT_EQ((std::vector<bool>{false, false, true}), group_one());
}

TEST_F(ToggleInDialogTest, DraggingASliderToTheEnd)
{
    // 20 x 100 at (50, 50), range 100: handle 50, track 50.
    QVGUI_ELEMENT *slider = add(qvgui_slider_proc, 50, 50, 20, 100, 0, 100, 0, nullptr,
                                reinterpret_cast<void *>(static_cast<QVGUI_SLIDER_CALLBACK>(note_value)));
    show();
    input.move(60, 75);
    input.press();
    input.move(60, 90); // 15 down the track
    input.move(60, 90);
    input.move(60, 130); // past the end
    input.move(60, 200);
    qvgui_logic();
    EXPECT_EQ(100, slider->d2);
    EXPECT_EQ((std::vector<int>{30, 100}), slider_values);
    input.release();
    input.move(60, 60);
    qvgui_logic();
    EXPECT_EQ(100, slider->d2) << "the release ends the drag";
    EXPECT_FALSE(slider->flags & QVGUI_D_TRACKMOUSE);

    // The wheel over it: up by 30 notches, then far down.
    input.move(60, 60, 30);
    input.move(60, 60, -500);
    qvgui_logic();
    EXPECT_EQ((std::vector<int>{30, 100, 70, 100}), slider_values);
}

TEST_F(ToggleInDialogTest, ListTakesClicksKeysAndTheWheel)
{
    // Built-in font: lines 8 high. 12 items in 40 pixels: a scroll bar.
    QVGUI_ELEMENT *list = add(qvgui_list_proc, 10, 10, 120, 40, 0, 0, 0,
                              reinterpret_cast<void *>(static_cast<QVGUI_LIST_GETTER>(get_number)));
    show();
    input.click_at(20, 10 + 8 * 2 + 3);
    qvgui_logic();
    EXPECT_EQ(2, list->d1);
    EXPECT_TRUE(list->flags & QVGUI_D_GOTFOCUS);
    input.press_key(ALLEGRO_KEY_DOWN);
    input.press_key(ALLEGRO_KEY_ENTER, 13);
    qvgui_logic();
    EXPECT_EQ(3, list->d1);
    EXPECT_EQ(3, list->aux2) << "Enter activates the selection";
    EXPECT_EQ(1, qvgui_get_active_dialogs()) << "and the list keeps it from closing anything";
    input.move(20, 20, -2); // two notches down
    qvgui_logic();
    EXPECT_EQ(2, list->d2);
    input.move(20, 20, 1);
    qvgui_logic();
    EXPECT_EQ(1, list->d2);
}
