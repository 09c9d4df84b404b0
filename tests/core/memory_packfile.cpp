/*
 * Provides two in-memory stream backends for tests: a packfile vtable over a MemoryStream, and an
 * Allegro file interface over a FaultyFile. Each callback finds its state through the userdata
 * pointer given at open. The caller owns that struct and must keep it alive while the handle is
 * open. Writes append to the end of the data whatever the read position is. Injected faults come
 * from fail_after and fail_at. lzss_compress and lzss_decompress round-trip bytes through a fresh
 * memory packfile.
 */
#include "memory_packfile.h"

#include <algorithm>
#include <cstring>

#include "core/lzss.h"

namespace {

// Every MemoryStream callback relies on userdata being the pointer given to pack_fopen_vtable.
MemoryStream *stream_of(void *userdata)
{
    return static_cast<MemoryStream *>(userdata);
}

// Frees nothing, so the caller's MemoryStream stays readable after pack_fclose; lzss_compress
// depends on this.
int mem_fclose(void *)
{
    return 0;
}

int mem_getc(void *userdata)
{
    MemoryStream *s = stream_of(userdata);
    // at_end is set only when a read runs past the data, so mem_feof turns true after a failed
    // read, as in stdio.
    if (s->read_at >= s->data.size()) {
        s->at_end = true;
        return EOF;
    }
    // Casting to unsigned char makes byte 0xFF return 255 instead of colliding with EOF.
    return static_cast<unsigned char>(s->data[s->read_at++]);
}

int mem_ungetc(int c, void *userdata)
{
    MemoryStream *s = stream_of(userdata);
    if (s->read_at == 0)
        return EOF;
    // Overwrites the stored byte before read_at, so pushing back a different byte changes data
    // itself; at position 0 it fails with EOF.
    s->data[--s->read_at] = static_cast<char>(c);
    s->at_end = false;
    return c;
}

long mem_fread(void *bytes, long n, void *userdata)
{
    MemoryStream *s = stream_of(userdata);
    // got = min(n, bytes left); with 10 bytes, read_at 8 and n 5, got is 2 and at_end is set.
    long got = static_cast<long>(std::min<size_t>(n, s->data.size() - s->read_at));
    memcpy(bytes, s->data.data() + s->read_at, static_cast<size_t>(got));
    s->read_at += static_cast<size_t>(got);
    if (got < n)
        s->at_end = true;
    return got;
}

int mem_putc(int c, void *userdata)
{
    MemoryStream *s = stream_of(userdata);
    // A write fails once data holds fail_after bytes: with fail_after 3 the fourth byte fails and
    // sets failed for mem_ferror; -1 never fails.
    if (s->fail_after >= 0 && static_cast<long>(s->data.size()) >= s->fail_after) {
        s->failed = true;
        return EOF;
    }
    s->data.push_back(static_cast<char>(c));
    return c & 0xFF;
}

long mem_fwrite(const void *bytes, long n, void *userdata)
{
    long done = 0;
    // Goes byte by byte so fail_after can cut a write short; writing 5 bytes into an empty stream
    // with fail_after 3 returns 3.
    while (done < n && mem_putc(static_cast<const unsigned char *>(bytes)[done], userdata) != EOF)
        done++;
    return done;
}

int mem_fseek(void *userdata, int offset)
{
    MemoryStream *s = stream_of(userdata);
    // Adds the offset to read_at and clamps at the data size; at_end is left as it was.
    s->read_at = std::min(s->data.size(), s->read_at + static_cast<size_t>(offset));
    return 0;
}

int mem_feof(void *userdata)
{
    return stream_of(userdata)->at_end;
}

int mem_ferror(void *userdata)
{
    return stream_of(userdata)->failed;
}

// Positional initializer: the entries must follow the order of the vtable's fields.
const PACKFILE_VTABLE memory_vtable = {
    mem_fclose, mem_getc, mem_ungetc, mem_fread, mem_putc,
    mem_fwrite, mem_fseek, mem_feof, mem_ferror,
};

FaultyFile *faulty_of(ALLEGRO_FILE *f)
{
    return static_cast<FaultyFile *>(al_get_file_userdata(f));
}

bool faulty_close(ALLEGRO_FILE *)
{
    return true;
}

size_t faulty_read(ALLEGRO_FILE *handle, void *bytes, size_t size)
{
    FaultyFile *f = faulty_of(handle);
    // Once at reaches fail_at, every read sets error and returns 0.
    if (f->fail_at >= 0 && static_cast<long>(f->at) >= f->fail_at) {
        f->error = true;
        return 0;
    }
    // n is the bytes left, capped at fail_at - at: with fail_at 40, at 30 and size 20, 10 bytes
    // come back and the next read fails.
    size_t n = std::min(size, f->data.size() - std::min(f->at, f->data.size()));
    if (f->fail_at >= 0)
        n = std::min(n, static_cast<size_t>(f->fail_at) - f->at);
    memcpy(bytes, f->data.data() + f->at, n);
    f->at += n;
    return n;
}

size_t faulty_write(ALLEGRO_FILE *handle, const void *bytes, size_t size)
{
    FaultyFile *f = faulty_of(handle);
    // A write that would take data past fail_at is refused whole, with nothing appended; otherwise
    // it appends whatever at is.
    if (f->fail_at >= 0 && static_cast<long>(f->data.size() + size) > f->fail_at) {
        f->error = true;
        return 0;
    }
    f->data.append(static_cast<const char *>(bytes), size);
    return size;
}

bool faulty_flush(ALLEGRO_FILE *)
{
    return true;
}

int64_t faulty_tell(ALLEGRO_FILE *handle)
{
    return static_cast<int64_t>(faulty_of(handle)->at);
}

bool faulty_seek(ALLEGRO_FILE *handle, int64_t offset, int whence)
{
    FaultyFile *f = faulty_of(handle);
    // Any whence other than SET or CUR counts from the data's end.
    int64_t base = whence == ALLEGRO_SEEK_SET ? 0 : whence == ALLEGRO_SEEK_CUR ? static_cast<int64_t>(f->at)
                                                                             : static_cast<int64_t>(f->data.size());
    // A negative target is refused and leaves at unchanged; a target past the end is allowed.
    if (base + offset < 0)
        return false;
    f->at = static_cast<size_t>(base + offset);
    return true;
}

bool faulty_eof(ALLEGRO_FILE *handle)
{
    FaultyFile *f = faulty_of(handle);
    return f->at >= f->data.size();
}

int faulty_error(ALLEGRO_FILE *handle)
{
    return faulty_of(handle)->error ? 1 : 0;
}

const char *faulty_errmsg(ALLEGRO_FILE *)
{
    return "";
}

void faulty_clearerr(ALLEGRO_FILE *handle)
{
    faulty_of(handle)->error = false;
}

off_t faulty_size(ALLEGRO_FILE *handle)
{
    FaultyFile *f = faulty_of(handle);
    // -2 means the real size; any other value, such as -1, is returned as it stands.
    return static_cast<off_t>(f->reported_size == -2 ? static_cast<int64_t>(f->data.size()) : f->reported_size);
}

const ALLEGRO_FILE_INTERFACE faulty_interface = {
    nullptr,      faulty_close, faulty_read,  faulty_write, faulty_flush,   faulty_tell, faulty_seek,
    faulty_eof,   faulty_error, faulty_errmsg, faulty_clearerr, nullptr, faulty_size,
};

} // namespace

PACKFILE *memory_packfile(MemoryStream *stream)
{
    return pack_fopen_vtable(&memory_vtable, stream);
}

std::string lzss_compress(const std::string &bytes)
{
    MemoryStream out;
    PACKFILE *f = memory_packfile(&out);
    LZSS_PACK_STATE *state = create_lzss_pack_data();
    // The whole input goes in one call with the last flag 1, and the packed bytes collect in
    // out.data.
    lzss_write(f, state, static_cast<int>(bytes.size()),
               reinterpret_cast<const unsigned char *>(bytes.data()), 1);
    free_lzss_pack_data(state);
    pack_fclose(f);
    return out.data;
}

std::string lzss_decompress(const std::string &packed)
{
    MemoryStream in;
    in.data = packed;
    PACKFILE *f = memory_packfile(&in);
    LZSS_UNPACK_STATE *state = create_lzss_unpack_data();
    std::string out;
    unsigned char block[4096];
    int n;
    // Decodes up to 4096 bytes per call until lzss_read returns no more bytes.
    while ((n = lzss_read(f, state, sizeof(block), block)) > 0)
        out.append(reinterpret_cast<char *>(block), static_cast<size_t>(n));
    free_lzss_unpack_data(state);
    pack_fclose(f);
    return out;
}

ALLEGRO_FILE *faulty_file_open(FaultyFile *file)
{
    // faulty_close frees nothing, so the FaultyFile must outlive the handle.
    return al_create_file_handle(&faulty_interface, file);
}
