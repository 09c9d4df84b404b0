// Replacing a file through a temporary file beside it.
#include "editor/picture/file_replace.h"

#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// How many links a chain may have before it is taken for a loop, as the
// system counts them.
const int max_links = 40;

// What mkstemp puts after the prefix.
const size_t random_part = 6;

// The permission bits a file created now would get: those of the file it
// replaces, otherwise the usual ones under the process's umask.
mode_t new_file_mode(const struct stat *existing, bool exists)
{
    // Masked with 07777 so the set-user, set-group and sticky bits are kept along with the
    // permission bits, and the file type is dropped.
    if (exists)
        return existing->st_mode & 07777;
    // The umask can only be read by setting it, so it is put back at once; with a umask of 022
    // this gives 0644.
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The folder part of a path with its trailing '/', "" for a bare name.
std::string folder_of(const std::string &path)
{
    // "pics/a.png" gives "pics/"; "a.png" gives "".
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The part after the last '/', or the whole path when there is none.
std::string name_of(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Exactly six letters or digits and then the end of the name, so a longer or shorter name that
// merely starts with the prefix does not match.
bool is_random_part(const char *text)
{
    for (size_t i = 0; i < random_part; i++)
        if (!isalnum(static_cast<unsigned char>(text[i])))
            return false;
    return text[random_part] == '\0';
}

}  // namespace

std::string pello_replace_destination(const char *target)
{
    std::string path = target ? target : "";
    // At most max_links + 1 lstat calls; a path that is missing or not a link ends the chain, so a
    // target that does not exist yet is returned as it is and written new.
    for (int links = 0; links <= max_links; links++) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        // A link's size is the length of the text it holds; a size of 0 falls back to PATH_MAX.
        // The extra byte lets a link that grew since lstat show up as a read that fills the
        // buffer.
        std::vector<char> buffer(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0 || static_cast<size_t>(n) >= buffer.size())
            return std::string();
        const std::string link(buffer.data(), static_cast<size_t>(n));
        // A relative link is resolved against the folder of the link, not the working directory:
        // "/home/u/a.png" naming "pics/a.png" gives "/home/u/pics/a.png".
        path = link[0] == '/' ? link : folder_of(path) + link;
    }
    // Reached after the chain has more than max_links links.
    errno = ELOOP;
    return std::string();
}

std::string pello_replace_temp_prefix(const std::string &destination)
{
    const std::string tail = ".pld-";
    std::string base = name_of(destination);
    // One byte for the leading ".", five for ".pld-" and six for mkstemp: with NAME_MAX 255 the
    // name keeps at most 243 bytes.
    const size_t room = NAME_MAX - 1 - tail.size() - random_part;
    if (base.size() > room) {
        size_t cut = room;
        // Not inside a UTF-8 character: back up over its continuation bytes.
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80)
            cut--;
        base.resize(cut);
    }
    return folder_of(destination) + "." + base + tail;
}

bool pello_replace_begin(PELLO_FILE_REPLACEMENT *replacement, const char *target)
{
    if (!replacement || !target || !*target)
        return false;
    // Cleared before any failure can return, so a discard after a failed begin removes nothing.
    replacement->target = pello_replace_destination(target);
    replacement->temp.clear();
    replacement->file = nullptr;
    if (replacement->target.empty())
        return false;
    const char *destination = replacement->target.c_str();

    struct stat st;
    const bool exists = stat(destination, &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    // The rename would replace a file its user may not write as long as the
    // folder may be written: a read-only file is refused instead.
    if (exists && faccessat(AT_FDCWD, destination, W_OK, AT_EACCESS) != 0)
        return false;

    // mkstemp replaces the trailing six X's in place, so it needs this writable copy ending in
    // '\0'.
    const std::string pattern = pello_replace_temp_prefix(replacement->target) + std::string(random_part, 'X');
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data());
    if (fd < 0)
        return false;
    replacement->temp = buffer.data();
    // mkstemp creates the file readable and writable by its owner only; this gives it the mode the
    // replaced file had, which the rename then puts in place.
    fchmod(fd, new_file_mode(&st, exists));
    // Until this succeeds the descriptor is still this function's to close.
    replacement->file = al_fopen_fd(fd, "wb");
    if (!replacement->file) {
        close(fd);
        unlink(replacement->temp.c_str());
        replacement->temp.clear();
        return false;
    }
    return true;
}

bool pello_replace_close(PELLO_FILE_REPLACEMENT *replacement)
{
    if (!replacement || !replacement->file)
        return false;
    // Flushing first means an error in still-buffered data counts; a failing close makes the
    // result false too.
    bool ok = al_fflush(replacement->file) && !al_ferror(replacement->file);
    if (!al_fclose(replacement->file))
        ok = false;
    replacement->file = nullptr;
    return ok;
}

bool pello_replace_commit(PELLO_FILE_REPLACEMENT *replacement)
{
    if (!replacement || replacement->temp.empty())
        return false;
    // A commit closes a still-open file itself; on any failure the temporary file is discarded, so
    // nothing is left beside the target.
    if (replacement->file && !pello_replace_close(replacement)) {
        pello_replace_discard(replacement);
        return false;
    }
    // A rename within one folder replaces the target in a single step: readers see the old
    // contents or the new, never a mix.
    if (rename(replacement->temp.c_str(), replacement->target.c_str()) != 0) {
        pello_replace_discard(replacement);
        return false;
    }
    // Cleared so that a later discard cannot unlink what is now the target.
    replacement->temp.clear();
    return true;
}

void pello_replace_discard(PELLO_FILE_REPLACEMENT *replacement)
{
    if (!replacement)
        return;
    if (replacement->file) {
        al_fclose(replacement->file);
        replacement->file = nullptr;
    }
    if (!replacement->temp.empty())
        unlink(replacement->temp.c_str());
    // Cleared even when the unlink failed, so the name is never removed twice.
    replacement->temp.clear();
}

void pello_replace_remove_leftovers(const char *target)
{
    // The same destination and prefix that pello_replace_begin builds, so only its own temporary
    // names match.
    const std::string destination = pello_replace_destination(target);
    if (destination.empty())
        return;
    const std::string prefix = pello_replace_temp_prefix(destination);
    const std::string folder = folder_of(prefix);
    const std::string start = name_of(prefix);
    // A bare name has its temporary files in the working directory.
    DIR *dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    while (struct dirent *entry = readdir(dir)) {
        if (strncmp(entry->d_name, start.c_str(), start.size()) != 0 || !is_random_part(entry->d_name + start.size()))
            continue;
        struct stat st;
        // Not following links: a link or other non-regular entry that happens to match the name is
        // left alone.
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}
