// The editor's keys in settings.ini (section "UI"): the last folders, the
// aids that are remembered.
#pragma once

struct APP_STATE;

void ui_load_config(APP_STATE *app);
void ui_save_config(APP_STATE *app);
