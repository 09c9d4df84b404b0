/*
 * Checks an avatar's files and hands each finding to a caller's callback as an error or a warning.
 * pello_check_avatar checks the image's header and width first, then loads the avatar with
 * pello_load_avatar, then warns about the face size, spare columns, the tag file and the preview.
 * A Reporter carries the callback, its data and the error count through every step. Only errors
 * are counted and returned. pello_check_avatar_files runs the check over many files, prints each
 * finding and gives 1 when any file had an error.
 */
#include "editor/picture/avatar_check.h"

#include "core/image_limits.h"
#include "editor/picture/avatar.h"
#include "qvf/animation.h"
#include "qvf/animation_file.h"
#include "qvf/image_size.h"
#include "qvf/record.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <string>

namespace {

// Only errors are counted, so warnings never change the result; with a null report, findings are
// counted but not passed on.
struct Reporter {
    PELLO_CHECK_REPORT report;
    void *data;
    int errors;

    void error(const std::string &message)
    {
        errors++;
        if (report)
            report(data, PELLO_CHECK_ERROR, message.c_str());
    }
    void warning(const std::string &message)
    {
        if (report)
            report(data, PELLO_CHECK_WARNING, message.c_str());
    }
};

// The cast to long long picks one std::to_string overload, whichever type int64_t is.
std::string number(int64_t n)
{
    return std::to_string(static_cast<long long>(n));
}

// Only a dot after the last slash counts, so for "a.pcx/face" the dot comes before the slash and
// the result is false.
bool has_pcx_extension(const char *file)
{
    const char *dot = strrchr(file, '.');
    const char *slash = strrchr(file, '/');
    return dot && (!slash || dot > slash) && strcasecmp(dot, ".pcx") == 0;
}

// The file beside `file` with another extension, and its name alone.
std::string beside(const char *file, const char *extension, std::string *name)
{
    // When the path cannot be made, the empty string is returned and name is left untouched;
    // callers test for empty.
    ALLEGRO_PATH *path = al_create_path(file);
    if (!path)
        return std::string();
    al_set_path_extension(path, extension);
    std::string text = al_path_cstr(path, ALLEGRO_NATIVE_PATH_SEP);
    if (name)
        *name = al_get_path_filename(path);
    al_destroy_path(path);
    return text;
}

// Why the image cannot be read, in a few words; empty when its header is
// fine. The width and height it states go to `w` and `h`.
std::string image_problem(const char *file, int64_t *w, int64_t *h)
{
    // A non-PCX file gets the bounds pello_load_avatar gives qvf_image_file_fits: 4 × 16384 =
    // 65536 wide, 16384 tall, QVF_RECORD_MAX_PIXELS in all. A PCX file gets the general image
    // limits.
    const bool pcx = has_pcx_extension(file);
    const int64_t max_w = pcx ? PELLO_IMAGE_MAX_SIDE : int64_t{PELLO_AVATAR_FACES} * PELLO_AVATAR_MAX_FACE_SIDE;
    const int64_t max_h = pcx ? PELLO_IMAGE_MAX_SIDE : PELLO_AVATAR_MAX_FACE_SIDE;
    const int64_t max_pixels = pcx ? PELLO_IMAGE_MAX_PIXELS : QVF_RECORD_MAX_PIXELS;
    struct stat info;
    // stat comes first, so a missing file gets errno's text and a folder its own message, not a
    // generic header failure.
    if (stat(file, &info) != 0)
        return std::string("cannot be read: ") + strerror(errno);
    if (S_ISDIR(info.st_mode))
        return "cannot be read: it is a folder";
    // The check fills w and h, which both the too-large message and the caller's width check read.
    switch (qvf_check_image_file(file, max_w, max_h, max_pixels, w, h)) {
    case QVF_IMAGE_FITS:
        return std::string();
    case QVF_IMAGE_NOT_OPENED:
        return "cannot be read: it cannot be opened";
    case QVF_IMAGE_EMPTY:
        return "not an image: the file is empty";
    case QVF_IMAGE_UNKNOWN:
        return "not an image the editor reads (PNG, PCX, BMP, TGA or JPEG), or its header is damaged";
    case QVF_IMAGE_DAMAGED:
        return "damaged image: a part of it claims more bytes than the file holds";
    case QVF_IMAGE_TOO_LARGE:
        return "too large: " + number(*w) + " x " + number(*h) + " pixels; the editor reads up to " + number(max_w) +
               " x " + number(max_h) + " and " + number(max_pixels) + " pixels in all";
    default:
        return "damaged image: its picture data cannot be read";
    }
}

void check_tags(const char *file, Reporter *out)
{
    std::string name;
    const std::string tags = beside(file, ".ini", &name);
    if (tags.empty() || !al_filename_exists(tags.c_str())) {
        out->warning("no tag file (" + name + "): the name, author and comment are empty");
        return;
    }
    ALLEGRO_CONFIG *config = al_load_config_file(tags.c_str());
    if (!config) {
        out->warning("the tag file " + name + " cannot be read: the name, author and comment are empty");
        return;
    }
    const struct {
        const char *key;
        size_t size;
    } fields[] = {
        {"name", PELLO_AVATAR_NAME_SIZE},
        {"author", PELLO_AVATAR_AUTHOR_SIZE},
        {"comment", PELLO_AVATAR_COMMENT_SIZE},
    };
    for (const auto &field : fields) {
        const char *value = al_get_config_value(config, "Tags", field.key);
        // A missing key is not reported, because copy_tag stores it as empty.
        if (!value)
            continue;
        // limit leaves room for the terminator, so a 256-byte name field holds 255 bytes. A
        // 300-byte name is reported as cut to 255, and one of exactly 255 as probably cut, since a
        // cut value fills the limit exactly.
        const size_t length = strlen(value), limit = field.size - 1;
        const std::string tag = std::string("the ") + field.key + " tag in " + name;
        if (!pello_is_utf8(value))
            out->warning(tag + " is not UTF-8 text");
        if (length > limit)
            out->warning(tag + " is " + number(static_cast<int64_t>(length)) + " bytes long: it is cut to its limit of " +
                         number(static_cast<int64_t>(limit)) + " bytes");
        else if (length == limit)
            out->warning(tag + " fills its limit of " + number(static_cast<int64_t>(limit)) +
                         " bytes: it was probably cut");
    }
    al_destroy_config(config);
}

// True when the two bitmaps have the same size and pixels; fully
// transparent pixels are equal whatever their colour bytes.
bool same_pixels(ALLEGRO_BITMAP *a, ALLEGRO_BITMAP *b)
{
    const int w = al_get_bitmap_width(a), h = al_get_bitmap_height(a);
    if (w != al_get_bitmap_width(b) || h != al_get_bitmap_height(b))
        return false;
    // Both bitmaps are locked in one four-byte format, so their rows compare byte by byte whatever
    // each bitmap's own format is. b is locked only when a was, and any failed lock makes the
    // result false.
    ALLEGRO_LOCKED_REGION *la = al_lock_bitmap(a, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_READONLY);
    ALLEGRO_LOCKED_REGION *lb = la ? al_lock_bitmap(b, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_READONLY)
                                   : nullptr;
    bool same = la && lb;
    for (int y = 0; same && y < h; y++) {
        const unsigned char *ra = static_cast<const unsigned char *>(la->data) + static_cast<ptrdiff_t>(y) * la->pitch;
        const unsigned char *rb = static_cast<const unsigned char *>(lb->data) + static_cast<ptrdiff_t>(y) * lb->pitch;
        // A whole-row memcmp is the fast path; only rows that differ are walked pixel by pixel.
        if (memcmp(ra, rb, static_cast<size_t>(w) * 4) == 0)
            continue;
        for (int x = 0; same && x < w; x++) {
            const unsigned char *pa = ra + 4 * x, *pb = rb + 4 * x;
            // In this format byte 3 is alpha, so (255, 0, 0, 0) and (0, 0, 0, 0) count as equal
            // because both are fully transparent.
            same = (pa[3] == 0 && pb[3] == 0) || memcmp(pa, pb, 4) == 0;
        }
    }
    if (lb)
        al_unlock_bitmap(b);
    if (la)
        al_unlock_bitmap(a);
    return same;
}

void check_preview(const char *file, const PELLO_AVATAR *avatar, Reporter *out)
{
    std::string name;
    const std::string preview = beside(file, ".qva", &name);
    if (preview.empty() || !al_filename_exists(preview.c_str())) {
        out->warning("no preview (" + name + ")");
        return;
    }
    QVF_ANIMATION *animation = qvf_load_animation(preview.c_str());
    ALLEGRO_BITMAP *shown = nullptr;
    if (animation && animation->bitmaps) {
        // Takes the bitmap the first frame shows, or bitmap 0 when there are no frames; an index
        // out of range leaves shown null.
        int index = animation->frame_count > 0 && animation->frame[0] ? animation->frame[0]->bitmap : 0;
        if (index >= 0 && index < animation->bitmaps->count)
            shown = animation->bitmaps->bitmap[index];
    }
    ALLEGRO_BITMAP *normal = pello_avatar_face_bitmap(avatar, 0);
    // An unreadable or outdated preview is only a warning and never counts as an error.
    if (!animation || !shown)
        out->warning("the preview " + name + " cannot be read");
    else if (!normal || !same_pixels(shown, normal))
        out->warning("the preview " + name + " no longer shows the Normal face");
    qvf_destroy_animation(animation);
}

}  // namespace

// Strict UTF-8: stray continuation bytes, lead bytes from 0xF8 up, overlong forms, surrogates and
// code points past 0x10FFFF are rejected; for example C0 80 decodes to 0, below its minimum of
// 0x80.
bool pello_is_utf8(const char *text)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    while (*p) {
        const unsigned c = *p;
        int more;
        unsigned min, code;
        if (c < 0x80) {
            p++;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            // A lead byte of the form 110xxxxx takes one continuation byte and gives 5 payload
            // bits.
            more = 1, min = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, min = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, min = 0x10000, code = c & 0x07;
        } else {
            // A continuation byte (10xxxxxx) or a byte from 0xF8 up cannot start a character.
            return false;
        }
        for (int i = 1; i <= more; i++) {
            if ((p[i] & 0xC0) != 0x80)
                return false;  // also stops at the terminator
            code = code << 6 | (p[i] & 0x3F);
        }
        // For example, ED A0 80 decodes to 0xD800, a surrogate, and F4 90 80 80 to 0x110000, which
        // is too high.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += more + 1;
    }
    return true;
}

int pello_check_avatar(const char *file, PELLO_CHECK_REPORT report, void *data)
{
    // Every early return below gives 1, since exactly one error has been reported by then.
    Reporter out{report, data, 0};
    if (!file || !*file) {
        out.error("cannot be read: no file name");
        return out.errors;
    }
    int64_t w = 0, h = 0;
    const std::string problem = image_problem(file, &w, &h);
    if (!problem.empty()) {
        out.error(problem);
        return out.errors;
    }
    // With fewer than four pixels the faces would be 0 wide; it is checked here from the header so
    // the message can give the width.
    if (w < PELLO_AVATAR_FACES) {
        out.error("no room for four faces: the image is " + number(w) + " pixels wide");
        return out.errors;
    }
    // A null file interface keeps the current one.
    PELLO_AVATAR *avatar = pello_load_avatar(file, nullptr);
    if (!avatar) {
        // The header passed, so a failed load is put down to the picture data.
        out.error("damaged image: its picture data cannot be read");
        return out.errors;
    }
    const ALLEGRO_BITMAP *face = pello_avatar_face_bitmap(avatar, 0);
    const ALLEGRO_BITMAP *source = avatar->source && avatar->source->bitmaps ? avatar->source->bitmaps->bitmap[0]
                                                                             : nullptr;
    if (face && source) {
        const int fw = al_get_bitmap_width(const_cast<ALLEGRO_BITMAP *>(face));
        const int fh = al_get_bitmap_height(const_cast<ALLEGRO_BITMAP *>(face));
        if (fw != PELLO_AVATAR_FACE_WIDTH || fh != PELLO_AVATAR_FACE_HEIGHT)
            out.warning("the faces are " + number(fw) + " x " + number(fh) + " pixels, not " +
                        number(PELLO_AVATAR_FACE_WIDTH) + " x " + number(PELLO_AVATAR_FACE_HEIGHT));
        // Faces are a quarter of the width rounded down, so a 258-pixel-wide image gives 64-pixel
        // faces and 2 spare columns.
        const int spare = al_get_bitmap_width(const_cast<ALLEGRO_BITMAP *>(source)) - PELLO_AVATAR_FACES * fw;
        if (spare > 0)
            out.warning("the last " + number(spare) + (spare == 1 ? " column belongs" : " columns belong") +
                        " to no face: the image is not four times as wide as a face");
    }
    // The tags and preview are checked only once the image has loaded, because the preview is
    // compared with the loaded Normal face.
    check_tags(file, &out);
    check_preview(file, avatar, &out);
    pello_destroy_avatar(avatar);
    return out.errors;
}

namespace {

struct Printed {
    const char *shown;
};

// data is the Printed of the file being checked; each finding is printed as "name: error|warning:
// message".
void print_finding(void *data, int severity, const char *message)
{
    const Printed *printed = static_cast<const Printed *>(data);
    printf("%s: %s: %s\n", printed->shown, severity == PELLO_CHECK_ERROR ? "error" : "warning", message);
}

}  // namespace

// files and shown must each hold count entries; a null shown entry prints the file's path instead.
// The result is 1 when any file had an error and 0 otherwise, since warnings do not count.
int pello_check_avatar_files(const char *const *files, const char *const *shown, int count)
{
    int status = 0;
    for (int i = 0; i < count; i++) {
        Printed printed{shown[i] ? shown[i] : files[i]};
        if (pello_check_avatar(files[i], print_finding, &printed) > 0)
            status = 1;
    }
    // The findings are flushed so they are all written out before the status is returned.
    fflush(stdout);
    return status;
}
