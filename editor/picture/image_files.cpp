/*
 * Loads outside images within the avatar limits and turns the reason a file is refused into a
 * sentence for the user. The limits depend only on the file's name: a ".pcx" name gets the
 * editor's own image limits, any other name four faces of the largest side. app_load_outside_image
 * loads through qvf_load_bitmap_within and, only on failure, looks at the file again to learn its
 * stated size for the message. app_avatar_load_problem never decodes; it asks qvf_check_image_file
 * and adds the too-narrow case.
 */
#include "editor/picture/image_files.h"

#include "core/image_limits.h"
#include "editor/picture/avatar.h"
#include "qvf/image_size.h"
#include "qvf/record.h"

#include <errno.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

namespace {

// The largest image an avatar may be: four faces of the largest side, and
// no more pixels than the framework's records hold. PCX avatars are read by
// the editor's own reader, whose limits are narrower.
struct IMAGE_LIMITS {
    // The most pixels across, down, and in all (width times height).
    int64_t width, height, pixels;
};

// The ".pcx" test ignores case and looks only after the last '/', so "a.pcx/face.png" gets the
// avatar limits, as does a name with no dot.
IMAGE_LIMITS avatar_limits(const char *filename)
{
    const char *dot = strrchr(filename, '.');
    const char *slash = strrchr(filename, '/');
    if (dot && (!slash || dot > slash) && strcasecmp(dot, ".pcx") == 0)
        return {PELLO_IMAGE_MAX_SIDE, PELLO_IMAGE_MAX_SIDE, PELLO_IMAGE_MAX_PIXELS};
    // Widened to 64 bits before multiplying so that four times the largest face side cannot
    // overflow an int.
    return {static_cast<int64_t>(PELLO_AVATAR_FACES) * PELLO_AVATAR_MAX_FACE_SIDE, PELLO_AVATAR_MAX_FACE_SIDE,
            QVF_RECORD_MAX_PIXELS};
}

// A folder opens for reading like a file, and then reads as nothing.
bool is_folder(const char *filename)
{
    struct stat info;
    // stat follows links, so a link to a folder counts as a folder too.
    return stat(filename, &info) == 0 && S_ISDIR(info.st_mode);
}

std::string number(int64_t n)
{
    return std::to_string(static_cast<long long>(n));
}

// The sentence for a refusal found by qvf_check_image_file.
std::string explain(int check, const char *filename, const IMAGE_LIMITS &limits, int64_t w, int64_t h)
{
    // `w` and `h` matter only for QVF_IMAGE_TOO_LARGE; the limits appear in that sentence as well.
    switch (check) {
    case QVF_IMAGE_NOT_OPENED: {
        struct stat info;
        // errno here comes from this stat, not from the earlier attempt to open, so the text says
        // why the path itself is unusable (a missing file, for example).
        if (stat(filename, &info) != 0)
            return std::string("It cannot be opened: ") + strerror(errno) + ".";
        if (S_ISDIR(info.st_mode))
            return "It is a folder, not a file.";
        // The path exists and is not a folder, yet opening it failed, as with a file this user may
        // not read.
        return "It cannot be opened for reading.";
    }
    case QVF_IMAGE_EMPTY:
        return "The file is empty.";
    case QVF_IMAGE_UNKNOWN:
        return "It is not an image the editor can read (PNG, PCX or BMP), or its header is damaged.";
    case QVF_IMAGE_DAMAGED:
        return "The file is damaged: a part of it claims more bytes than the file holds.";
    case QVF_IMAGE_TOO_LARGE:
        return "The image is " + number(w) + " x " + number(h) + " pixels; the editor reads images of up to " +
               number(limits.width) + " x " + number(limits.height) + " pixels and " + number(limits.pixels) +
               " pixels in all.";
    // QVF_IMAGE_NOT_DECODED and any other code share this sentence.
    default:
        return "Its picture data is damaged, or stored in a form the editor cannot read.";
    }
}

}  // namespace

void app_load_pixels_as_stored(void)
{
    // Allegro's PNG reader corrects a file's gamma for the screen unless
    // this key is 0.
    if (ALLEGRO_CONFIG *config = al_get_system_config())
        al_set_config_value(config, "image", "png_screen_gamma", "0");
}

ALLEGRO_BITMAP *app_load_outside_image(const char *filename, std::string *why)
{
    if (!filename)
        return nullptr;
    // A folder is caught first: opened, it would read as nothing and be explained as an empty
    // file.
    if (is_folder(filename)) {
        if (why)
            *why = explain(QVF_IMAGE_NOT_OPENED, filename, avatar_limits(filename), 0, 0);
        return nullptr;
    }
    const IMAGE_LIMITS limits = avatar_limits(filename);
    int check = QVF_IMAGE_NOT_OPENED;
    ALLEGRO_BITMAP *image = qvf_load_bitmap_within(filename, limits.width, limits.height, limits.pixels, &check);
    if (!image && why) {
        int64_t w = 0, h = 0;
        // This second look only fills in the stated size; its result is not used, and the load's
        // own `check` picks the sentence.
        qvf_check_image_file(filename, limits.width, limits.height, limits.pixels, &w, &h);
        *why = explain(check, filename, limits, w, h);
    }
    return image;
}

std::string app_avatar_load_problem(const char *filename)
{
    // A null name is told as a file that cannot be opened; stat of "" fails, so the sentence
    // carries that errno.
    if (!filename)
        return explain(QVF_IMAGE_NOT_OPENED, "", avatar_limits(""), 0, 0);
    if (is_folder(filename))
        return explain(QVF_IMAGE_NOT_OPENED, filename, avatar_limits(filename), 0, 0);
    const IMAGE_LIMITS limits = avatar_limits(filename);
    int64_t w = 0, h = 0;
    const int check = qvf_check_image_file(filename, limits.width, limits.height, limits.pixels, &w, &h);
    // A header that fits but is, say, 3 pixels wide gives each face no column, so it gets its own
    // sentence ahead of the others.
    if (check == QVF_IMAGE_FITS && w < PELLO_AVATAR_FACES)
        return "The image is only " + number(w) + " pixels wide; an avatar needs at least " +
               number(PELLO_AVATAR_FACES) + ", one column for each face.";
    // An image that fits is taken to have failed while decoding, so QVF_IMAGE_FITS is turned into
    // the damaged-data sentence.
    return explain(check == QVF_IMAGE_FITS ? QVF_IMAGE_NOT_DECODED : check, filename, limits, w, h);
}
