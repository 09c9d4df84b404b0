// Checking avatar files as the editor would read them, without a display:
// what keeps an avatar from loading (an error) and what loads but is likely
// a mistake (a warning).
#pragma once

#define PELLO_CHECK_ERROR 0
#define PELLO_CHECK_WARNING 1

// Called once per finding, in the order they are found; `message` is one
// line without the file name or a final newline.
typedef void (*PELLO_CHECK_REPORT)(void *data, int severity, const char *message);

// Reads the avatar `file` with pello_load_avatar and looks at what lies
// beside it. Errors: the file cannot be read, is not an image, is too large,
// or is narrower than four pixels (no room for four faces); nothing else is
// looked at then. Warnings: faces other than 64 x 58, columns that belong to
// no face, no tag file, a tag that is not UTF-8 or is cut to its limit, a
// preview (".qva") that is missing, unreadable or no longer shows the
// Normal face. Returns the number of errors (0 or 1).
int pello_check_avatar(const char *file, PELLO_CHECK_REPORT report, void *data);

// True when the bytes are UTF-8 as the standard defines it (no overlong
// forms, no surrogates, nothing above U+10FFFF).
bool pello_is_utf8(const char *text);

// The --check command on files already resolved: checks each in turn and
// prints every finding on standard output as "FILE: error: ..." or
// "FILE: warning: ...", naming each file as `shown` names it. Returns the
// exit status: 1 when any file has an error, else 0.
int pello_check_avatar_files(const char *const *files, const char *const *shown, int count);
