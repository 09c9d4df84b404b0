// Reading and carrying out the command line.
#include "editor/start/command_line.h"

#include "editor/app_state.h"
#include "editor/start/app.h"
#include "editor/picture/preview.h"

#include <stdio.h>
#include <string.h>

#ifndef PLD_VERSION
#error "PLD_VERSION must name the program's version"
#endif

const char *const app_usage_text =
    "Usage: pld-avatar-editor [<avatar_file>]\n"
    "       pld-avatar-editor --make_preview <avatar_file>\n"
    "       pld-avatar-editor --help\n"
    "       pld-avatar-editor --version\n";

const APP_OPTION app_options[] = {
    {"--help", APP_COMMAND_HELP, false},
    {"--version", APP_COMMAND_VERSION, false},
    {"--make_preview", APP_COMMAND_MAKE_PREVIEW, true},
};
const int app_option_count = static_cast<int>(sizeof(app_options) / sizeof(app_options[0]));

static const APP_OPTION *find_option(const char *arg)
{
    for (const APP_OPTION &option : app_options) {
        if (strcmp(arg, option.name) == 0)
            return &option;
    }
    return nullptr;
}

APP_COMMAND_LINE app_parse_command_line(int argc, char **argv)
{
    APP_COMMAND_LINE line = {APP_COMMAND_EDIT, nullptr};
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (!arg || !arg[0])
            continue;
        if (const APP_OPTION *option = find_option(arg)) {
            line.command = option->command;
            line.file = nullptr;
            if (option->takes_file) {
                if (i + 1 < argc && argv[i + 1])
                    line.file = argv[i + 1];
                else
                    line.command = APP_COMMAND_USAGE;
            }
            return line;
        }
        if (arg[0] != '-' && !line.file)
            line.file = arg;
    }
    return line;
}

// Ends start-up with the given exit status; what was to be said is printed.
static bool finish(APP_STATE *app, int status)
{
    fflush(stdout);
    app->command_line_done = true;
    app->exit_status = status;
    return true;
}

bool app_run_command_line(APP_STATE *app, int argc, char **argv)
{
    const APP_COMMAND_LINE line = app_parse_command_line(argc, argv);
    switch (line.command) {
    case APP_COMMAND_HELP:
        fputs(app_usage_text, stdout);
        return finish(app, 0);
    case APP_COMMAND_VERSION:
        printf("pld-avatar-editor %s\n", PLD_VERSION);
        return finish(app, 0);
    case APP_COMMAND_USAGE:
        printf("Usage: pld-avatar-editor --make_preview <avatar_file>\n");
        return finish(app, 1);
    case APP_COMMAND_MAKE_PREVIEW: {
        char *file = app_resolve_start_path(line.file);
        bool written = false;
        if (file) {
            written = app_run_make_preview(file);
            al_free(file);
        } else {
            printf("Unable to load avatar %s\n", line.file);
        }
        return finish(app, written ? 0 : 1);
    }
    default:
        break;
    }
    if (line.file)
        app->start_file = app_resolve_start_path(line.file);
    return false;
}
