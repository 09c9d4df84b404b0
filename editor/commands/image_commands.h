// The Image menu's whole-face operations: mirror, flip, quarter turns,
// one-pixel shifts with wrap-around, and loading an image onto the face.
#pragma once

struct APP_STATE;

int ui_menu_proc_image_mirror(int id, void *data);
int ui_menu_proc_image_flip(int id, void *data);
int ui_menu_proc_image_turn_cw(int id, void *data);
int ui_menu_proc_image_turn_ccw(int id, void *data);
int ui_menu_proc_image_shift_up(int id, void *data);
int ui_menu_proc_image_shift_down(int id, void *data);
int ui_menu_proc_image_shift_left(int id, void *data);
int ui_menu_proc_image_shift_right(int id, void *data);
int ui_menu_proc_image_load(int id, void *data);
