// Resource manager (placeholder until the resource manager lands): the
// display-loss hooks the main loop calls.
#pragma once

void qvf_unload_resources(void);
void qvf_reload_resources(void);
