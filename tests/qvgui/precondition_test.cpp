// Programming errors stop the program with the text of the failed
// condition: null strings and arrays, sizes below their minimum.
#include "qvgui/qvgui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

TEST(PreconditionDeathTest, StopsWithTheConditionText)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // A valid eight-byte buffer for the cases whose bad argument is another one.
    char buf[8] = "abc";
    struct Case {
        const char *text;
        std::function<void()> call;
    } cases[] = {
        {"s", [] { ustrlen(nullptr); }},
        {"s", [] { uoffset(nullptr, 0); }},
        {"s", [&] { uconvert(nullptr, U_ASCII, buf, U_UTF8, 8); }},
        {"buf", [] { do_uconvert("x", U_ASCII, nullptr, U_UTF8, 8); }},
        {"size > 0", [&] { do_uconvert("x", U_ASCII, buf, U_UTF8, 0); }},
        {"size >= 0", [&] { do_uconvert("x", U_ASCII, buf, U_UNICODE, 1); }},
        {"dest", [] { ustrzcpy(nullptr, 4, "x"); }},
        {"src", [&] { ustrzcpy(buf, 4, nullptr); }},
        {"size > 0", [&] { ustrzcpy(buf, 0, "x"); }},
        {"n >= 0", [&] { ustrzncpy(buf, 4, "x", -1); }},
        {"malloc_func", [] { _ustrdup("x", nullptr); }},
        {"s1", [] { ustrcmp(nullptr, "x"); }},
        {"s2", [] { ustrstr("x", nullptr); }},
        {"last", [&] { ustrtok_r(buf, ",", nullptr); }},
        {"table", [] { set_ucodepage(nullptr, nullptr); }},
        {"format", [&] { uszprintf(buf, 8, nullptr); }},
        {"dialog", [] { qvgui_find_dialog_focus(nullptr); }},
        {"d", [] { qvgui_find_mouse_object(nullptr, 0, 0); }},
        {"min_x", [] {
             // A zeroed element is an empty array; the null min_x output is the broken argument.
             QVGUI_ELEMENT end = {};
             int v;
             qvgui_get_dialog_bounding_box(&end, nullptr, &v, &v, &v);
         }},
    };
    for (const Case &c : cases)
        EXPECT_DEATH(c.call(), std::string("assertion failed: ") + c.text) << c.text;
}
