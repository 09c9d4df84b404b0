// The canvas: the editor's tick, the working canvas rebuilt every tick, the
// press that starts a stroke or a drag, and the floating selection. Everything
// works on the APP_STATE and the framework's input state (pointer and
// buttons), so it runs as well on memory bitmaps without a window.
#pragma once

struct APP_STATE;

// Rebuilds the canvas from the face being edited, or from the face under a
// floating selection with the float drawn at its place.
void app_rebuild_canvas(APP_STATE *app);

// One tick of dragging the floating selection.
void app_float_logic(APP_STATE *app);

// The pointer is over the canvas in interface mode: a left press on the
// selection lifts it and starts a drag; a press elsewhere starts a stroke.
void app_canvas_press(APP_STATE *app);

// The editor's logic procedure, run by the framework's loop once a tick.
void app_logic(void *data);
// True when the editor is at rest: interface mode, no dialog, and nothing
// changed since the last frame. The framework then sleeps until an event
// (qvf_idle_proc).
bool app_at_rest(void *data);

// Commits the floating selection, if any, into its face and drops the
// selection.
void app_unselect(APP_STATE *app);
