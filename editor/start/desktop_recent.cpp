#include "editor/start/desktop_recent.h"

#include <gtk/gtk.h>
#include <string.h>
#include <strings.h>

namespace {

bool enabled = false;

// One request, shared by the caller and the GTK thread; whichever is last
// to let go of it frees it (the caller stops waiting after a while).
struct Request {
    GMutex lock;
    GCond done_signal;
    bool done;
    bool added;
    int holders;
    char *uri;
    const char *mime_type;
};

void release(Request *request)
{
    g_mutex_lock(&request->lock);
    const bool last = --request->holders == 0;
    g_mutex_unlock(&request->lock);
    if (last) {
        g_free(request->uri);
        g_mutex_clear(&request->lock);
        g_cond_clear(&request->done_signal);
        g_free(request);
    }
}

// On the GTK thread.
gboolean add_on_gtk_thread(gpointer data)
{
    Request *request = static_cast<Request *>(data);
    GtkRecentManager *manager = gtk_recent_manager_get_default();
    bool added = false;
    if (manager) {
        static gchar *groups[] = {const_cast<gchar *>("Graphics"), nullptr};
        GtkRecentData recent = {};
        recent.mime_type = const_cast<gchar *>(request->mime_type);
        recent.app_name = const_cast<gchar *>("Pello Deluxe Avatar Editor");
        recent.app_exec = const_cast<gchar *>("pld-avatar-editor %f");
        recent.groups = groups;
        added = gtk_recent_manager_add_full(manager, request->uri, &recent);
        // The manager writes its list once it is told of a change, which it
        // would otherwise do a moment later: at the latest when the editor
        // has quit and the thread is gone. Told now, it writes it now.
        if (added)
            g_signal_emit_by_name(manager, "changed");
    }
    g_mutex_lock(&request->lock);
    request->added = added;
    request->done = true;
    g_cond_signal(&request->done_signal);
    g_mutex_unlock(&request->lock);
    release(request);
    return G_SOURCE_REMOVE;
}

const char *mime_type_of(const char *path)
{
    const char *dot = strrchr(path, '.');
    if (dot && strchr(dot, '/') == nullptr) {
        if (strcasecmp(dot, ".pcx") == 0)
            return "image/vnd.zbrush.pcx";
        if (strcasecmp(dot, ".bmp") == 0)
            return "image/bmp";
    }
    return "image/png";  // PNG, and .pda avatars, which are PNG images
}

}  // namespace

void app_desktop_recent_enable(void)
{
    enabled = true;
}

bool app_desktop_recent_add(const char *path)
{
    if (!enabled || !path || path[0] != '/')
        return false;
    Request *request = g_new0(Request, 1);
    g_mutex_init(&request->lock);
    g_cond_init(&request->done_signal);
    request->uri = g_filename_to_uri(path, nullptr, nullptr);
    request->mime_type = mime_type_of(path);
    if (!request->uri) {
        request->holders = 1;
        release(request);
        return false;
    }
    request->holders = 2;
    // Allegro's GTK thread runs GTK's main loop on the default context.
    g_idle_add(add_on_gtk_thread, request);
    g_mutex_lock(&request->lock);
    const gint64 until = g_get_monotonic_time() + 2 * G_TIME_SPAN_SECOND;
    while (!request->done)
        if (!g_cond_wait_until(&request->done_signal, &request->lock, until))
            break;
    const bool added = request->done && request->added;
    g_mutex_unlock(&request->lock);
    release(request);
    return added;
}
