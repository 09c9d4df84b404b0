// Reading and carrying out the command line.
#include "editor/start/command_line.h"

#include "editor/app_state.h"
#include "editor/start/app.h"
#include "editor/picture/avatar_check.h"
#include "editor/picture/preview.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#ifndef PLD_VERSION
#error "PLD_VERSION must name the program's version"
#endif

// Printed whole by --help on standard output, and on standard error after an unknown option.
const char *const app_usage_text =
    "Usage: pld-avatar-editor [<avatar_file>]\n"
    "       pld-avatar-editor --make_preview <avatar_file>...\n"
    "       pld-avatar-editor --check <avatar_file>...\n"
    "       pld-avatar-editor --help\n"
    "       pld-avatar-editor --version\n";

// For --help and --version the usage_command is never read, as takes_files is false for both.
const APP_OPTION app_options[] = {
    {"--help", APP_COMMAND_HELP, false, APP_COMMAND_HELP},
    {"--version", APP_COMMAND_VERSION, false, APP_COMMAND_VERSION},
    {"--make_preview", APP_COMMAND_MAKE_PREVIEW, true, APP_COMMAND_USAGE},
    {"--check", APP_COMMAND_CHECK, true, APP_COMMAND_CHECK_USAGE},
};
const int app_option_count = static_cast<int>(sizeof(app_options) / sizeof(app_options[0]));

// Matches whole arguments only, so "--help=x" or "--Help" finds nothing and becomes
// APP_COMMAND_UNKNOWN.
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
    APP_COMMAND_LINE line = {APP_COMMAND_EDIT, nullptr, 0, 0};
    const APP_OPTION *decided = nullptr;
    bool options_ended = false;
    // Example: "a.pda --version --check x -y" ends at --check with first_file 4 and file_count 2,
    // so "-y" is a file and "a.pda" is dropped.
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        // Null and empty arguments are always skipped; "-" is skipped only before "--", after
        // which it counts as a file.
        if (!arg || !arg[0] || (!options_ended && strcmp(arg, "-") == 0))
            continue;
        if (options_ended || arg[0] != '-') {
            // Only the first file is kept; any later ones are passed over without a word.
            if (!line.file)
                line.file = arg;
            continue;
        }
        if (strcmp(arg, "--") == 0) {
            options_ended = true;
            continue;
        }
        const APP_OPTION *option = find_option(arg);
        // Returns at once, even after --help, so "--help --bogus" is a usage error.
        if (!option) {
            line.command = APP_COMMAND_UNKNOWN;
            line.file = arg;
            return line;
        }
        if (option->takes_files) {
            line.file = nullptr;
            line.first_file = i + 1;
            line.file_count = argc - (i + 1);
            for (int j = i + 1; j < argc; j++)
                if (!argv[j])
                    line.file_count = j - (i + 1);
            // "--check" as the last argument leaves file_count 0 and gives
            // APP_COMMAND_CHECK_USAGE.
            line.command = line.file_count > 0 ? option->command : option->usage_command;
            return line;
        }
        // The first of --help and --version wins: "--version --help" prints the version.
        if (!decided)
            decided = option;
    }
    if (decided) {
        line.command = decided->command;
        // A file given alongside --help or --version is not opened.
        line.file = nullptr;
    }
    return line;
}

// Ends start-up with the given exit status; what was to be said is printed.
static bool finish(APP_STATE *app, int status)
{
    fflush(stdout);
    fflush(stderr);
    // Returning true makes app_initialize stop before any display is opened.
    app->command_line_done = true;
    app->exit_status = status;
    return true;
}

// Each file of the command made absolute against the start directory (the
// name as given when that fails), in `resolved`; the caller frees them.
static void resolve_files(char **files, int count, std::vector<char *> *resolved)
{
    // Failed resolutions stay in as null, so resolved[i] still lines up with files[i].
    for (int i = 0; i < count; i++) {
        char *file = app_resolve_start_path(files[i]);
        resolved->push_back(file);
    }
}

static void free_files(std::vector<char *> *resolved)
{
    for (char *file : *resolved)
        al_free(file);
    resolved->clear();
}

// --make_preview: each avatar in turn, one in memory at a time. Status 1
// when any was not written.
static int make_previews(char **files, int count)
{
    // When the display-less start fails, no file is touched and the status is 1.
    if (!app_start_without_display())
        return 1;
    int status = 0;
    for (int i = 0; i < count; i++) {
        char *file = app_resolve_start_path(files[i]);
        bool written = false;
        if (file) {
            written = app_make_preview(file);
            al_free(file);
        } else {
            // A null from app_resolve_start_path is reported as if the avatar could not be loaded.
            fprintf(stderr, "Unable to load avatar %s\n", files[i]);
        }
        if (!written)
            status = 1;
    }
    return status;
}

// --check: each finding as a compiler reports one, the files named as given.
static int check_avatars(char **files, int count)
{
    if (!app_start_without_display())
        return 1;
    std::vector<char *> resolved;
    resolve_files(files, count, &resolved);
    std::vector<const char *> opened(resolved.begin(), resolved.end());
    for (int i = 0; i < count; i++)
        if (!opened[i])
            opened[i] = files[i];
    // Files are opened by their resolved paths, but findings name them as given.
    const int status = pello_check_avatar_files(opened.data(), files, count);
    // Freed only after the check, as opened points into these strings.
    free_files(&resolved);
    return status;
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
        // Unlike the --check usage error, this goes to standard output with status 1, not
        // APP_EXIT_USAGE.
        printf("Usage: pld-avatar-editor --make_preview <avatar_file>\n");
        return finish(app, 1);
    case APP_COMMAND_CHECK_USAGE:
        fputs("Usage: pld-avatar-editor --check <avatar_file>...\n", stderr);
        return finish(app, APP_EXIT_USAGE);
    case APP_COMMAND_UNKNOWN:
        fprintf(stderr, "pld-avatar-editor: unknown option %s\n", line.file);
        fputs(app_usage_text, stderr);
        return finish(app, APP_EXIT_USAGE);
    case APP_COMMAND_MAKE_PREVIEW:
        return finish(app, make_previews(argv + line.first_file, line.file_count));
    case APP_COMMAND_CHECK:
        return finish(app, check_avatars(argv + line.first_file, line.file_count));
    default:
        break;
    }
    if (line.file)
        app->start_file = app_resolve_start_path(line.file);
    return false;
}
