// What the player's units share among themselves.
#pragma once

#include "qvgui/player.h"

#include <allegro5/allegro.h>

// Number of elements before the dialog's end element.
int qvgui_player_length(const QVGUI_DIALOG_PLAYER *player);
bool qvgui_player_is_element(const QVGUI_DIALOG_PLAYER *player, int index);

// Applies a pause, resume or stop request meant for this player.
void qvgui_player_apply_request(QVGUI_DIALOG_PLAYER *player, const ALLEGRO_EVENT *event);
// Turns one event into messages to the elements.
void qvgui_player_handle_event(QVGUI_DIALOG_PLAYER *player, const ALLEGRO_EVENT *event);
// The step after every event: redraw and close. True when the player closed
// through the stack: it is freed, or finishing on its own thread, and the
// caller must not touch it again (a dialog thread may still read `running`).
bool qvgui_player_update(QVGUI_DIALOG_PLAYER *player);
// Offers the focus to element index, changing *focus.
int qvgui_player_offer_focus(QVGUI_DIALOG_PLAYER *player, int index, int *focus, bool forced);

// Emits one of the toolkit's own events on the player's source.
void qvgui_player_emit(QVGUI_DIALOG_PLAYER *player, ALLEGRO_EVENT_TYPE type, intptr_t data1, intptr_t data2,
                       bool global);

// Closes this player if it is on the active stack; true when it was.
bool qvgui_close_player(QVGUI_DIALOG_PLAYER *player);

// The player whose dialog thread is the calling thread, or null.
QVGUI_DIALOG_PLAYER *qvgui_own_thread_player(void);

// Frees the players that finished on their own threads. Call with the
// toolkit lock held, from any thread but those players' own.
void qvgui_reap_players(void);
