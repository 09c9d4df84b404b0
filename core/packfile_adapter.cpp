// Allegro file interface over packed file streams.
#include "core/packfile_adapter.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "core/packfile.h"

namespace {

// One open handle: the stream, where the reader is, and the last bytes read,
// kept so that readers which read ahead and then seek back over what they did
// not use (the PCX decoder gives back up to one 16 KiB block) find those
// bytes again. A packed stream itself only goes forward.
struct AdapterFile {
    PACKFILE *packfile;
    int64_t position; // bytes delivered to the reader, after any seeks back
    int64_t size;     // bytes of data from the start, or -1 when not known
    size_t head;      // where the next byte read goes in history
    size_t kept;      // bytes of history that are valid (at most its size)
    size_t replay;    // bytes of history to deliver again before reading on
    unsigned char history[PELLO_PACKFILE_HISTORY];
};

AdapterFile *adapter_of(ALLEGRO_FILE *handle)
{
    return static_cast<AdapterFile *>(al_get_file_userdata(handle));
}

// The data size of a stream opened for reading, where the stream can tell:
// a plain stream over a file knows how many bytes are still to come, a
// compressed one does not.
int64_t data_size(const PACKFILE *f)
{
    if ((f->flags & (PACKFILE_WRITING | PACKFILE_COMPRESSED)) || f->parent || !f->file)
        return -1;
    return static_cast<int64_t>(std::max<int32_t>(f->buffer_count, 0)) + std::max<int32_t>(f->remaining, 0);
}

void *adapter_open(const char *filename, const char *mode)
{
    PACKFILE *f = pack_fopen(filename, mode);
    if (!f)
        return nullptr;
    auto *a = new (std::nothrow) AdapterFile;
    if (!a) {
        pack_fclose(f);
        return nullptr;
    }
    a->packfile = f;
    a->position = 0;
    a->size = data_size(f);
    a->head = a->kept = a->replay = 0;
    return a;
}

bool adapter_close(ALLEGRO_FILE *handle)
{
    AdapterFile *a = adapter_of(handle);
    const bool ok = pack_fclose(a->packfile) == 0;
    delete a;
    return ok;
}

// Appends bytes just read to the history, keeping the newest.
void remember(AdapterFile *a, const unsigned char *bytes, size_t n)
{
    const size_t room = sizeof a->history;
    if (n >= room) {
        memcpy(a->history, bytes + (n - room), room);
        a->head = 0;
        a->kept = room;
        return;
    }
    const size_t first = std::min(n, room - a->head);
    memcpy(a->history + a->head, bytes, first);
    memcpy(a->history, bytes + first, n - first);
    a->head = (a->head + n) % room;
    a->kept = std::min(a->kept + n, room);
}

// Delivers up to n bytes that were read before and given back by a seek.
size_t read_again(AdapterFile *a, unsigned char *out, size_t n)
{
    const size_t room = sizeof a->history;
    const size_t take = std::min(n, a->replay);
    size_t from = (a->head + room - a->replay) % room;
    for (size_t done = 0; done < take;) {
        const size_t piece = std::min(take - done, room - from);
        memcpy(out + done, a->history + from, piece);
        done += piece;
        from = (from + piece) % room;
    }
    a->replay -= take;
    return take;
}

size_t adapter_read(ALLEGRO_FILE *handle, void *bytes, size_t size)
{
    AdapterFile *a = adapter_of(handle);
    auto *out = static_cast<unsigned char *>(bytes);
    size_t done = read_again(a, out, size);
    // Blocks larger than a stream's 32-bit counts are handed over in pieces.
    while (done < size) {
        long piece = static_cast<long>(std::min<size_t>(size - done, INT_MAX / 2));
        long got = pack_fread(out + done, piece, a->packfile);
        if (got <= 0)
            break;
        remember(a, out + done, static_cast<size_t>(got));
        done += static_cast<size_t>(got);
        if (got < piece)
            break;
    }
    a->position += static_cast<int64_t>(done);
    return done;
}

size_t adapter_write(ALLEGRO_FILE *handle, const void *bytes, size_t size)
{
    AdapterFile *a = adapter_of(handle);
    const auto *in = static_cast<const unsigned char *>(bytes);
    size_t done = 0;
    while (done < size) {
        long piece = static_cast<long>(std::min<size_t>(size - done, INT_MAX / 2));
        long put = pack_fwrite(in + done, piece, a->packfile);
        if (put <= 0)
            break;
        done += static_cast<size_t>(put);
        if (put < piece)
            break;
    }
    a->position += static_cast<int64_t>(done);
    return done;
}

bool adapter_flush(ALLEGRO_FILE *)
{
    return true;
}

int64_t adapter_tell(ALLEGRO_FILE *handle)
{
    return adapter_of(handle)->position;
}

bool adapter_seek(ALLEGRO_FILE *handle, int64_t offset, int whence)
{
    AdapterFile *a = adapter_of(handle);
    if (a->packfile->flags & PACKFILE_WRITING)
        return false;
    int64_t base;
    switch (whence) {
    case ALLEGRO_SEEK_SET: base = 0; break;
    case ALLEGRO_SEEK_CUR: base = a->position; break;
    case ALLEGRO_SEEK_END:
        if (a->size < 0)
            return false;
        base = a->size;
        break;
    default: return false;
    }
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0)
        return false;
    const int64_t target = base + offset;

    if (target < a->position) {
        // Back over bytes still held in the history, or not at all.
        const int64_t back = a->position - target;
        if (back > static_cast<int64_t>(a->kept - a->replay))
            return false;
        a->replay += static_cast<size_t>(back);
        a->position = target;
        return true;
    }
    // Forward: the bytes are read and dropped, so the history stays whole
    // and a seek back after this one still works.
    unsigned char scrap[4096];
    while (a->position < target) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(target - a->position, sizeof scrap));
        if (adapter_read(handle, scrap, want) < want)
            return false; // the data ended first
    }
    return true;
}

bool adapter_eof(ALLEGRO_FILE *handle)
{
    AdapterFile *a = adapter_of(handle);
    return a->replay == 0 && pack_feof(a->packfile) != 0;
}

int adapter_error(ALLEGRO_FILE *handle)
{
    return pack_ferror(adapter_of(handle)->packfile) ? 1 : 0;
}

const char *adapter_error_message(ALLEGRO_FILE *)
{
    return "";
}

void adapter_clear_error(ALLEGRO_FILE *)
{
}

off_t adapter_size(ALLEGRO_FILE *handle)
{
    return static_cast<off_t>(adapter_of(handle)->size);
}

} // namespace

ALLEGRO_FILE_INTERFACE packfile_interface = {
    adapter_open,  adapter_close, adapter_read,          adapter_write,
    adapter_flush, adapter_tell,  adapter_seek,          adapter_eof,
    adapter_error, adapter_error_message, adapter_clear_error,
    nullptr, // push-back is kept by Allegro itself
    adapter_size,
};

ALLEGRO_FILE *pello_fopen_packfile(const char *filename, const char *mode)
{
    return al_fopen_interface(&packfile_interface, filename, mode);
}
