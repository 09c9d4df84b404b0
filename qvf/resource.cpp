#include "qvf/resource.h"

void qvf_unload_resources(void) {}
void qvf_reload_resources(void) {}
