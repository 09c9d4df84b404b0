// The command line, read before anything else starts (no display, no
// window): --help, --version and --make_preview end the program; otherwise
// the first argument that does not start with "-" names an avatar to open.
#pragma once

struct APP_STATE;

#define APP_COMMAND_EDIT 0          // start the editor
#define APP_COMMAND_HELP 1          // --help
#define APP_COMMAND_VERSION 2       // --version
#define APP_COMMAND_MAKE_PREVIEW 3  // --make_preview <avatar_file>
#define APP_COMMAND_USAGE 4         // --make_preview without its file

// The options the program knows, each a whole argument.
struct APP_OPTION {
    const char *name;
    int command;
    bool takes_file;  // the next argument, whatever it is, is its file
};
extern const APP_OPTION app_options[];
extern const int app_option_count;

struct APP_COMMAND_LINE {
    int command;
    // For APP_COMMAND_MAKE_PREVIEW the avatar to preview; for APP_COMMAND_EDIT
    // the avatar to open, or null. Points into argv.
    const char *file;
};

// Reads argv[1] to argv[argc - 1] in order. The first known option (whole,
// case-sensitive) decides the command; "--make_preview" as the last argument
// gives APP_COMMAND_USAGE. Before it, the first argument that does not start
// with "-" is the file to open. Any other argument starting with "-", and an
// empty one, is ignored.
APP_COMMAND_LINE app_parse_command_line(int argc, char **argv);

// The usage lines printed by --help, one per way of starting the program.
extern const char *const app_usage_text;

// Carries out the command line: prints the help or the version, or makes the
// preview, and then returns true with app->command_line_done set and
// app->exit_status holding the program's exit status. For the editor it
// stores the avatar to open (made absolute against the start directory) in
// app->start_file and returns false.
bool app_run_command_line(APP_STATE *app, int argc, char **argv);
