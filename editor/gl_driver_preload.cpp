#include "editor/gl_driver_preload.h"

#include "qvf/start_trace.h"

#include <dlfcn.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// GLVND's library for Mesa, loaded as GLVND loads its vendors.
static const char *const MESA_GLX_LIBRARY = "libGLX_mesa.so.0";

// Whether the user pointed GL at another vendor or another driver directory:
// then what would be loaded here is not what the display uses.
static bool other_driver_chosen(void)
{
    const char *vendor = getenv("__GLX_VENDOR_LIBRARY_NAME");
    if (vendor && strcmp(vendor, "mesa") != 0)
        return true;
    return getenv("LIBGL_DRIVERS_PATH") || getenv("LIBGL_ALWAYS_INDIRECT");
}

static void *load_driver(void *)
{
    void *glx = dlopen(MESA_GLX_LIBRARY, RTLD_LAZY | RTLD_LOCAL);
    if (!glx)
        return nullptr;
    // Mesa's drivers are one file under many names ("dri/swrast_dri.so"
    // beside the GLX library), loaded as Mesa loads them. The handles are
    // kept: the display holds the libraries for the rest of the run.
    char origin[PATH_MAX];
    char path[PATH_MAX + 32];
    if (dlinfo(glx, RTLD_DI_ORIGIN, origin) == 0 &&
        snprintf(path, sizeof path, "%s/dri/swrast_dri.so", origin) < static_cast<int>(sizeof path))
        dlopen(path, RTLD_NOW | RTLD_GLOBAL);
    qvf_trace_start("GL driver loaded (its own thread)");
    return nullptr;
}

bool app_preload_gl_driver(void)
{
    if (other_driver_chosen())
        return false;
    pthread_t thread;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return false;
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    const bool started = pthread_create(&thread, &attr, load_driver, nullptr) == 0;
    pthread_attr_destroy(&attr);
    return started;
}
