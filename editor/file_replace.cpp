// Replacing a file through a temporary file beside it.
#include "editor/file_replace.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// The permission bits a file created now would get: those of the file it
// replaces, otherwise the usual ones under the process's umask.
mode_t new_file_mode(const struct stat *existing, bool exists)
{
    // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
    // bits of st_mode.
    if (exists)
        return existing->st_mode & 07777;
    // The umask can only be read by setting it, so it is set to 0 and put back at once; with umask
    // 022 the result is 0666 & ~022 = 0644.
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool pello_replace_begin(PELLO_FILE_REPLACEMENT *replacement, const char *target)
{
    if (!replacement || !target || !*target)
        return false;
    replacement->target = target;
    replacement->temp.clear();
    replacement->file = nullptr;

    struct stat st;
    // If stat fails for any reason, the target counts as new and its mode comes from the umask.
    const bool exists = stat(target, &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return false;

    const std::string name(target);
    const size_t slash = name.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    // "/a/b.png" gives "/a/.b.png.XXXXXX". The temporary file sits in the target's directory, so
    // the rename stays within one file system.
    std::string pattern = dir + "." + base + ".XXXXXX";
    // mkstemp rewrites the X's in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data());
    if (fd < 0)
        return false;
    replacement->temp = buffer.data();
    // mkstemp creates the file with mode 0600; this gives it the final mode.
    fchmod(fd, new_file_mode(&st, exists));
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
    // A failed fclose also counts, since buffered data may be written only then. `file` is cleared
    // either way, so nothing closes it twice.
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
    if (replacement->file && !pello_replace_close(replacement)) {
        pello_replace_discard(replacement);
        return false;
    }
    if (rename(replacement->temp.c_str(), replacement->target.c_str()) != 0) {
        pello_replace_discard(replacement);
        return false;
    }
    // Once renamed, the temporary name is gone; clearing it leaves a later discard nothing to
    // remove.
    replacement->temp.clear();
    return true;
}

void pello_replace_discard(PELLO_FILE_REPLACEMENT *replacement)
{
    if (!replacement)
        return;
    // A second call finds nothing to close or remove.
    if (replacement->file) {
        al_fclose(replacement->file);
        replacement->file = nullptr;
    }
    if (!replacement->temp.empty())
        unlink(replacement->temp.c_str());
    replacement->temp.clear();
}
