// Texture atlases (placeholder until the atlases land): the display-loss
// hooks the main loop calls.
#pragma once

void qvf_unload_atlases(void);
bool qvf_rebuild_atlases(void);
