// Lookups over an element array: focus, the element under a point,
// identifiers, the bounding box and placement.
#include "qvgui/dialog.h"

#include "utf8/require.h"

#include <climits>
#include <vector>
#include <algorithm>

namespace {

// Counts the elements before the terminator, the first element whose proc is null.
int element_count(const QVGUI_ELEMENT *dialog)
{
    int n = 0;
    while (dialog[n].proc)
        n++;
    return n;
}

int id_count(const QVGUI_ELEMENT *dialog, int id)
{
    int n = 0;
    for (int i = 0; dialog[i].proc; i++)
        if (dialog[i].id == id)
            n++;
    return n;
}

void move_all(QVGUI_ELEMENT *dialog, int dx, int dy)
{
    for (int i = 0; dialog[i].proc; i++) {
        dialog[i].x += dx;
        dialog[i].y += dy;
    }
}

} // namespace

// Returns the index of the first element with QVGUI_D_GOTFOCUS, or -1 if no element has it.
int qvgui_find_dialog_focus(QVGUI_ELEMENT *dialog)
{
    QVGUI_REQUIRE(dialog, "dialog");
    for (int i = 0; dialog[i].proc; i++)
        if (dialog[i].flags & QVGUI_D_GOTFOCUS)
            return i;
    return -1;
}

// Among the visible, enabled elements whose box holds the point (right and bottom edges excluded),
// the last one in array order wins, unless it answers QVGUI_MSG_WANTMOUSE with
// QVGUI_D_DONTWANTMOUSE. Returns -1 if none qualifies.
int qvgui_find_mouse_object(QVGUI_ELEMENT *d, int x, int y)
{
    QVGUI_REQUIRE(d, "d");
    int found = -1;
    for (int i = 0; d[i].proc; i++) {
        QVGUI_ELEMENT *e = &d[i];
        if (x < e->x || y < e->y || x >= e->x + e->w || y >= e->y + e->h)
            continue;
        if (e->flags & (QVGUI_D_HIDDEN | QVGUI_D_DISABLED))
            continue;
        if (!(qvgui_object_message(e, QVGUI_MSG_WANTMOUSE, 0) & QVGUI_D_DONTWANTMOUSE))
            found = i;
    }
    return found;
}

QVGUI_ELEMENT *qvgui_find_widget_id(QVGUI_ELEMENT *dialog, int id)
{
    QVGUI_REQUIRE(dialog, "dialog");
    for (int i = 0; dialog[i].proc; i++)
        if (dialog[i].id == id)
            return &dialog[i];
    return nullptr;
}

int qvgui_index_to_id(QVGUI_ELEMENT *dialog, int index)
{
    QVGUI_REQUIRE(dialog, "dialog");
    // Negative indices and indices above the element count give id 0.
    if (index < 0 || index > element_count(dialog))
        return 0;
    return dialog[index].id;
}

int qvgui_id_to_index(QVGUI_ELEMENT *dialog, int id)
{
    QVGUI_REQUIRE(dialog, "dialog");
    // Id 0 gives -1. An id carried by exactly one element gives that element's index, while a
    // missing or repeated id gives 0.
    if (id == 0)
        return -1;
    int index = 0;
    int found = 0;
    for (int i = 0; dialog[i].proc; i++) {
        if (dialog[i].id == id) {
            index = i;
            found++;
        }
    }
    return found == 1 ? index : 0;
}

bool qvgui_id_is_unique(QVGUI_ELEMENT *dialog, int id)
{
    QVGUI_REQUIRE(dialog, "dialog");
    // Id 0 never counts as unique, even when exactly one element carries it.
    return id != 0 && id_count(dialog, id) == 1;
}

int get_unique_id(QVGUI_ELEMENT *dialog)
{
    QVGUI_REQUIRE(dialog, "dialog");
    // The smallest positive id that no element carries. Among n elements one
    // of 1 .. n + 1 is always free, so the search ends.
    std::vector<int> ids;
    for (int i = 0; dialog[i].proc; i++)
        if (dialog[i].id > 0)
            ids.push_back(dialog[i].id);
    std::sort(ids.begin(), ids.end());
    int candidate = 1;
    // Because the ids are sorted, duplicates pass harmlessly. For ids 1, 1, 2, 4 the candidate
    // moves to 2 at the first 1, stays there at the second 1, moves to 3 at 2, and the search
    // stops at 4, giving 3.
    for (int id : ids) {
        if (id == candidate)
            candidate++;
        else if (id > candidate)
            break;
    }
    return candidate;
}

void qvgui_get_dialog_bounding_box(QVGUI_ELEMENT *dialog, int *min_x, int *min_y, int *max_x, int *max_y)
{
    QVGUI_REQUIRE(dialog, "dialog");
    QVGUI_REQUIRE(min_x, "min_x");
    QVGUI_REQUIRE(min_y, "min_y");
    QVGUI_REQUIRE(max_x, "max_x");
    QVGUI_REQUIRE(max_y, "max_y");
    *min_x = INT_MAX;
    *min_y = INT_MAX;
    *max_x = INT_MIN;
    *max_y = INT_MIN;
    // The maxima are the right and bottom edges, one past the last pixel. With no elements the
    // results stay at INT_MAX and INT_MIN, which is why centring and positioning return early on
    // an empty array.
    for (int i = 0; dialog[i].proc; i++) {
        const QVGUI_ELEMENT &e = dialog[i];
        *min_x = std::min(*min_x, e.x);
        *min_y = std::min(*min_y, e.y);
        *max_x = std::max(*max_x, e.x + e.w);
        *max_y = std::max(*max_y, e.y + e.h);
    }
}

void qvgui_centre_dialog(QVGUI_ELEMENT *dialog, int w, int h)
{
    QVGUI_REQUIRE(dialog, "dialog");
    if (!dialog[0].proc)
        return;
    int min_x, min_y, max_x, max_y;
    qvgui_get_dialog_bounding_box(dialog, &min_x, &min_y, &max_x, &max_y);
    // This shifts the box so its left edge lands at (w - width) / 2. A box from 100 to 300 with w
    // = 640 gives dx = (640 + 100 - 300) / 2 - 100 = 120, so the box then spans 220 to 420.
    int dx = (w + min_x - max_x) / 2 - min_x;
    int dy = (h + min_y - max_y) / 2 - min_y;
    move_all(dialog, dx, dy);
}

void qvgui_position_dialog(QVGUI_ELEMENT *dialog, int x, int y)
{
    QVGUI_REQUIRE(dialog, "dialog");
    if (!dialog[0].proc)
        return;
    int min_x, min_y, max_x, max_y;
    qvgui_get_dialog_bounding_box(dialog, &min_x, &min_y, &max_x, &max_y);
    // Every element moves by the same amount, so the box's top left corner lands on (x, y).
    move_all(dialog, x - min_x, y - min_y);
}
