// The command line, read before anything else starts (no display, no
// window): --help, --version, --make_preview and --check end the program; an
// option the program does not know is a usage error; otherwise the first
// argument that does not start with "-" names an avatar to open.
#pragma once

struct APP_STATE;

#define APP_COMMAND_EDIT 0          // start the editor
#define APP_COMMAND_HELP 1          // --help
#define APP_COMMAND_VERSION 2       // --version
#define APP_COMMAND_MAKE_PREVIEW 3  // --make_preview <avatar_file>...
#define APP_COMMAND_USAGE 4         // --make_preview without a file
#define APP_COMMAND_CHECK 5         // --check <avatar_file>...
#define APP_COMMAND_CHECK_USAGE 6   // --check without a file
#define APP_COMMAND_UNKNOWN 7       // an option the program does not know

// The options the program knows, each a whole argument.
struct APP_OPTION {
    const char *name;
    int command;
    bool takes_files;  // every later argument, whatever it is, is one of its files
    int usage_command; // the command when no file follows
};
extern const APP_OPTION app_options[];
extern const int app_option_count;

struct APP_COMMAND_LINE {
    int command;
    // For APP_COMMAND_EDIT the avatar to open, or null; for
    // APP_COMMAND_UNKNOWN the option not known. Points into argv.
    const char *file;
    // For the commands that take files: argv[first_file] onwards, count of
    // them.
    int first_file;
    int file_count;
};

// Reads argv[1] to argv[argc - 1] in order. An option that takes files
// (--make_preview, --check) makes every later argument one of its files and
// decides the command at once; without a later argument the command is its
// usage error. Otherwise the first of --help and --version decides, unless
// an argument that starts with "-" and is no option comes up first or
// later: that is APP_COMMAND_UNKNOWN. "--" ends the options: every later
// argument is a file. The first file (an argument not starting with "-"
// before "--", any after it) is the avatar to open. "-" alone and empty
// arguments are ignored.
APP_COMMAND_LINE app_parse_command_line(int argc, char **argv);

// The usage lines printed by --help (on standard output) and after a usage
// error (on standard error), one per way of starting the program.
extern const char *const app_usage_text;

// Exit status of a command line the program does not understand.
#define APP_EXIT_USAGE 2

// Carries out the command line: prints the help or the version, makes the
// previews or checks the avatars, or reports a usage error, and then returns
// true with app->command_line_done set and app->exit_status holding the
// program's exit status. For the editor it stores the avatar to open (made
// absolute against the start directory) in app->start_file and returns
// false.
bool app_run_command_line(APP_STATE *app, int argc, char **argv);
