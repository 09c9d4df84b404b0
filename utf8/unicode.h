// The toolkit's text layer: zero-terminated byte strings in a table of text
// formats (the current one is always UTF-8), conversion between formats,
// character-indexed editing, bounded copies, comparison and search, number
// parsing, character classes, case mapping and a formatting engine.
//
// Sizes are in bytes and include the terminator; lengths and indexes count
// characters.
//
// A string ends at its first zero byte and nowhere else, whatever bytes come
// before it: no other byte sequence reads as character 0 (0x80 and the long
// forms of 0 read as '^'), and reading a character never moves over the zero
// byte (a sequence cut short by it is one character, read as '^'). Length,
// size, offsets, insertion, removal, replacement, uwidth and the iterators
// all keep to that end.
#pragma once

#include <cstdarg>
#include <cstddef>

#define U_ID(a, b, c, d) (((a) << 24) | ((b) << 16) | ((c) << 8) | (d))
#define U_ASCII U_ID('A', 'S', 'C', '8')
#define U_ASCII_CP U_ID('A', 'S', 'C', 'P')
#define U_UNICODE U_ID('U', 'N', 'I', 'C')
#define U_UTF8 U_ID('U', 'T', 'F', '8')
#define U_CURRENT U_ID('c', 'u', 'r', '.')

typedef int (*UFORMAT_GETC)(const char *s);
typedef int (*UFORMAT_GETX)(char **s);
typedef int (*UFORMAT_SETC)(char *s, int c);
typedef int (*UFORMAT_WIDTH)(const char *s);
typedef int (*UFORMAT_CWIDTH)(int c);
typedef int (*UFORMAT_ISOK)(int c);

// One text format: its per-character operations.
struct UFORMAT_INFO {
    int id;
    UFORMAT_GETC u_getc;
    UFORMAT_GETX u_getx;
    UFORMAT_SETC u_setc;
    UFORMAT_WIDTH u_width;
    UFORMAT_CWIDTH u_cwidth;
    UFORMAT_ISOK u_isok;
    int u_width_max;
};

// Format management.
void set_uformat(int type);
int get_uformat(void);
void register_uformat(int type, UFORMAT_GETC u_getc, UFORMAT_GETX u_getx, UFORMAT_SETC u_setc,
                      UFORMAT_WIDTH u_width, UFORMAT_CWIDTH u_cwidth, UFORMAT_ISOK u_isok,
                      int u_width_max);
void set_ucodepage(const unsigned short *table, const unsigned short *extras);
int uwidth_max(int type);

// Conversion.
int need_uconvert(const char *s, int type, int newtype);
int uconvert_size(const char *s, int type, int newtype);
void do_uconvert(const char *s, int type, char *buf, int newtype, int size);
const char *uconvert(const char *s, int type, char *buf, int newtype, int size);

// One character in the current format (UTF-8).
int ugetc(const char *s);
int ugetx(char **s);
int ugetxc(const char **s);
int usetc(char *s, int c);
int uwidth(const char *s);
int ucwidth(int c);
int uisok(int c);

// Character-indexed operations.
int ustrlen(const char *s);
int uoffset(const char *s, int index);
int ugetat(const char *s, int index);
int usetat(char *s, int index, int c);
int uinsert(char *s, int index, int c);
int uremove(char *s, int index);
int ustrsize(const char *s);
int ustrsizez(const char *s);

// Bounded copies.
char *ustrzcpy(char *dest, int size, const char *src);
char *ustrzcat(char *dest, int size, const char *src);
char *ustrzncpy(char *dest, int size, const char *src, int n);
char *ustrzncat(char *dest, int size, const char *src, int n);
char *_ustrdup(const char *src, void *(*malloc_func)(size_t));

// Comparison, search and tokens.
int ustrcmp(const char *s1, const char *s2);
int ustrncmp(const char *s1, const char *s2, int n);
int ustricmp(const char *s1, const char *s2);
int ustrnicmp(const char *s1, const char *s2, int n);
char *ustrlwr(char *s);
char *ustrupr(char *s);
char *ustrchr(const char *s, int c);
char *ustrrchr(const char *s, int c);
char *ustrstr(const char *s1, const char *s2);
char *ustrpbrk(const char *s, const char *set);
char *ustrtok(char *s, const char *delim);
char *ustrtok_r(char *s, const char *delim, char **last);

// Numbers and messages.
double uatof(const char *s);
long ustrtol(const char *s, char **endp, int base);
double ustrtod(const char *s, char **endp);
const char *ustrerror(int err);

// Classes and case.
int utolower(int c);
int utoupper(int c);
int uisspace(int c);
int uisdigit(int c);

// Formatting. The output takes at most size bytes with its terminator; the
// result is the length in characters of the complete output.
int uvszprintf(char *buf, int size, const char *format, va_list args);
int uszprintf(char *buf, int size, const char *format, ...);
int usprintf(char *buf, const char *format, ...);
