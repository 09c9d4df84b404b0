// Packed file streams over Allegro files.
#include "core/packfile.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

char the_password[PACKFILE_PASSWORD_MAX + 1] = "";
int32_t _packfile_filesize = 0;
int32_t _packfile_datasize = 0;

namespace {

// Low byte of the mask that tells ids of the current password scheme from
// those of the older one.
constexpr uint32_t NEW_SCHEME_ID_MASK = 0x2A;

// Positions are 32-bit counters that wrap rather than overflow.
int32_t add_wrapping(int32_t a, long b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

char *copy_string(const char *s)
{
    if (!s)
        return nullptr;
    size_t n = strlen(s) + 1;
    char *copy = static_cast<char *>(malloc(n));
    if (copy)
        memcpy(copy, s, n);
    return copy;
}

int normal_fclose(void *userdata);
int normal_getc(void *userdata);
int normal_ungetc(int c, void *userdata);
long normal_fread(void *bytes, long n, void *userdata);
int normal_putc(int c, void *userdata);
long normal_fwrite(const void *bytes, long n, void *userdata);
int normal_fseek(void *userdata, int offset);
int normal_feof(void *userdata);
int normal_ferror(void *userdata);

const PACKFILE_VTABLE normal_vtable = {
    normal_fclose, normal_getc, normal_ungetc, normal_fread, normal_putc,
    normal_fwrite, normal_fseek, normal_feof, normal_ferror,
};

PACKFILE *create_packfile(void)
{
    auto *f = static_cast<PACKFILE *>(malloc(sizeof(PACKFILE)));
    if (!f)
        return nullptr;
    memset(f, 0, sizeof(*f));
    f->vtable = &normal_vtable;
    f->userdata = f;
    f->is_normal = 1;
    f->buffer_position = f->buffer;
    return f;
}

// Releases what a normal stream owns apart from its file and parent.
void release_packfile(PACKFILE *f)
{
    // Neither the file nor the parent is closed here; callers close or detach those first, as the
    // opening paths below do.
    if (f->pack_state)
        free_lzss_pack_data(f->pack_state);
    if (f->unpack_state)
        free_lzss_unpack_data(f->unpack_state);
    free(f->password_copy);
    free(f->filename);
    free(f);
}

// Without a password the stream gets no copy and the result is true; the rest of the code reads a
// null password_copy as "no scrambling". False only when the copy cannot be allocated.
bool take_password_copy(PACKFILE *f)
{
    if (!the_password[0])
        return true;
    f->password_copy = copy_string(the_password);
    if (!f->password_copy)
        return false;
    f->password_position = f->password_copy;
    return true;
}

// A stream scrambles bytes against its file only in the current scheme.
bool scrambles_bytes(const PACKFILE *f)
{
    // Under PACKFILE_OLD_SCRAMBLE a copy may still exist, but raw bytes pass through unchanged.
    return f->password_copy && !(f->flags & PACKFILE_OLD_SCRAMBLE);
}

// XOR with the cycling password undoes itself, so the same routine scrambles on write and
// unscrambles on read. The password position carries over between calls, so byte k of the file
// always meets password character k mod length, however the bytes are split into buffers.
void scramble(PACKFILE *f, unsigned char *bytes, int n)
{
    for (int i = 0; i < n; i++)
        bytes[i] ^= static_cast<unsigned char>(packfile_next_password_char(f));
}

// How many LZSS layers the bytes of f pass through: f and every stream it
// reads from or writes into that is compressed.
int compressed_levels(const PACKFILE *f)
{
    // Counting stops at a user stream (is_normal 0). Example: a compressed chunk read from a
    // compressed file counts 2, the chunk and the file; the raw stream under the file adds
    // nothing.
    int levels = 0;
    for (; f && f->is_normal; f = f->parent)
        if (f->flags & PACKFILE_COMPRESSED)
            levels++;
    return levels;
}

void set_eof(PACKFILE *f)
{
    f->flags |= PACKFILE_AT_EOF;
}

// Called by normal_getc when the buffer is spent. Loads up to want bytes, returns the first one,
// and leaves buffer_count as the number still available after it. remaining holds what is not yet
// loaded and drops to 0 as soon as the source runs short, so later calls return EOF without
// touching the source.
int normal_refill_buffer(PACKFILE *f)
{
    // Sticky: once the stream is at its end or has failed, no further reads are made.
    if (f->flags & (PACKFILE_AT_EOF | PACKFILE_FAILED)) {
        f->buffer_count = 0;
        return EOF;
    }
    if (f->remaining <= 0) {
        set_eof(f);
        f->buffer_count = 0;
        return EOF;
    }

    // With remaining 10 only 10 bytes are requested, so a chunk never reads past its own data in
    // the parent.
    const int want = std::min<int32_t>(f->remaining, PACKFILE_BUFFER_SIZE);
    bool data_ended = false;

    if (f->parent) {
        if (f->flags & PACKFILE_COMPRESSED) {
            // Compressed layer: the decoder pulls compressed bytes from the parent and yields
            // decoded ones.
            f->buffer_count = lzss_read(f->parent, f->unpack_state, want, f->buffer);
            // The decoder gives fewer bytes only when its input has ended.
            if (f->buffer_count < want)
                data_ended = true;
        } else {
            // Uncompressed chunk: bytes come straight from the enclosing stream.
            f->buffer_count = static_cast<int32_t>(pack_fread(f->buffer, want, f->parent));
            if (f->parent->flags & PACKFILE_AT_EOF)
                data_ended = true;
        }
        // A parent failure is copied to this stream, so it shows through pack_ferror on the stream
        // the caller holds.
        if (f->parent->flags & PACKFILE_FAILED) {
            f->flags |= PACKFILE_FAILED;
            f->buffer_count = 0;
            return EOF;
        }
    } else {
        int got = 0;
        // al_fread may return fewer bytes than asked without being at the end, so reading repeats
        // until want is met, 0 comes back or an error is flagged.
        while (got < want) {
            size_t n = al_fread(f->file, f->buffer + got, static_cast<size_t>(want - got));
            if (n == 0) {
                if (al_ferror(f->file)) {
                    f->flags |= PACKFILE_FAILED;
                    f->buffer_count = 0;
                    return EOF;
                }
                // The file is shorter than the size it reported.
                data_ended = true;
                break;
            }
            got += static_cast<int>(n);
        }
        // Only the bottom stream unscrambles, right after the raw read.
        if (scrambles_bytes(f))
            scramble(f, f->buffer, got);
        f->buffer_count = got;
    }

    f->buffer_position = f->buffer;
    // Example: want 100, got 100 of remaining 300 leaves remaining 200 and buffer_count 99 after
    // the returned byte. got 0 makes buffer_count -1, which is handled below as EOF.
    f->remaining = data_ended ? 0 : f->remaining - f->buffer_count;
    f->buffer_count--;
    // The end flag is set together with the last byte, so feof turns true right after that byte is
    // read, not one call later.
    if (f->buffer_count <= 0 && f->remaining <= 0)
        set_eof(f);
    if (f->buffer_count < 0) {
        f->buffer_count = 0;
        return EOF;
    }
    return *f->buffer_position++;
}

// buffer_count is the number of unread bytes at buffer_position, and it is decremented first.
// Above 0, a byte is left after this one. Exactly 0 means this is the last buffered byte, so the
// end flag is set if nothing remains to load. Below 0 the buffer was empty and a refill supplies
// the byte.
int normal_getc(void *userdata)
{
    auto *f = static_cast<PACKFILE *>(userdata);
    // In write mode the buffer holds output, so reading is refused.
    if (f->flags & PACKFILE_WRITING)
        return EOF;
    f->buffer_count--;
    if (f->buffer_count > 0)
        return *f->buffer_position++;
    if (f->buffer_count == 0) {
        if (f->remaining <= 0)
            set_eof(f);
        return *f->buffer_position++;
    }
    return normal_refill_buffer(f);
}

int normal_ungetc(int c, void *userdata)
{
    auto *f = static_cast<PACKFILE *>(userdata);
    // Only bytes already passed in the current buffer can be pushed back, at most as many as were
    // read since the last refill. The byte stored may differ from the one read.
    if ((f->flags & PACKFILE_WRITING) || f->buffer_position <= f->buffer)
        return EOF;
    *--f->buffer_position = static_cast<unsigned char>(c);
    f->buffer_count++;
    // A pushed-back byte is unread data, so the stream is no longer at its end.
    f->flags &= ~PACKFILE_AT_EOF;
    return c;
}

long normal_fread(void *bytes, long n, void *userdata)
{
    auto *f = static_cast<PACKFILE *>(userdata);
    auto *out = static_cast<unsigned char *>(bytes);
    long done = 0;
    while (done < n) {
        // Whole runs of buffered bytes are copied at once; the last byte of
        // the buffer goes through getc, which decides about the end.
        if (f->buffer_count > 1 && !(f->flags & PACKFILE_WRITING)) {
            // Example: buffer_count 10 and n 100 copy 9 bytes here; normal_getc then returns the
            // tenth and the next call refills. In write mode buffer_count counts output, so this
            // path is skipped and getc returns EOF, giving 0.
            long run = std::min<long>(n - done, f->buffer_count - 1);
            memcpy(out + done, f->buffer_position, static_cast<size_t>(run));
            f->buffer_position += run;
            f->buffer_count -= static_cast<int32_t>(run);
            done += run;
            continue;
        }
        int c = normal_getc(f);
        if (c == EOF)
            break;
        out[done++] = static_cast<unsigned char>(c);
    }
    return done;
}

// In write mode buffer_count is the number of bytes held at buffer. last is passed to the encoder
// so it finishes its stream at close. An empty buffer skips the write and only resets the
// position.
int normal_flush_buffer(PACKFILE *f, bool last)
{
    if (f->buffer_count > 0) {
        if (f->flags & PACKFILE_FAILED)
            return -1;
        if (f->flags & PACKFILE_COMPRESSED) {
            if (lzss_write(f->parent, f->pack_state, f->buffer_count, f->buffer, last) != 0) {
                f->flags |= PACKFILE_FAILED;
                return -1;
            }
        } else {
            // Scrambling is done in place, so the buffer holds scrambled bytes until it is reset
            // below.
            if (scrambles_bytes(f))
                scramble(f, f->buffer, f->buffer_count);
            int done = 0;
            while (done < f->buffer_count) {
                size_t n = al_fwrite(f->file, f->buffer + done, static_cast<size_t>(f->buffer_count - done));
                // al_fwrite may write fewer bytes, so the loop resumes where it stopped. A zero
                // count is treated as failure, so the loop cannot spin.
                if (n == 0 || al_ferror(f->file)) {
                    f->flags |= PACKFILE_FAILED;
                    return -1;
                }
                done += static_cast<int>(n);
            }
        }
        // In write mode remaining totals the bytes flushed, counted before compression;
        // finish_written_chunk uses it to get the chunk's data size.
        f->remaining = add_wrapping(f->remaining, f->buffer_count);
    }
    f->buffer_position = f->buffer;
    f->buffer_count = 0;
    return 0;
}

int normal_putc(int c, void *userdata)
{
    auto *f = static_cast<PACKFILE *>(userdata);
    if (!(f->flags & PACKFILE_WRITING))
        return EOF;
    // The buffer is flushed when it holds PACKFILE_BUFFER_SIZE - 1 bytes, before the new byte is
    // added, so it never holds more than that.
    if (f->buffer_count >= PACKFILE_BUFFER_SIZE - 1) {
        if (normal_flush_buffer(f, false) != 0)
            return EOF;
    }
    f->buffer_count++;
    *f->buffer_position++ = static_cast<unsigned char>(c);
    // The byte is returned as an unsigned value, so it is never negative.
    return c & 0xFF;
}

long normal_fwrite(const void *bytes, long n, void *userdata)
{
    auto *f = static_cast<PACKFILE *>(userdata);
    const auto *in = static_cast<const unsigned char *>(bytes);
    long done = 0;
    if (!(f->flags & PACKFILE_WRITING))
        return 0;
    while (done < n) {
        // Same limit as normal_putc. A failed flush ends the loop, and the count of bytes taken so
        // far is returned.
        if (f->buffer_count >= PACKFILE_BUFFER_SIZE - 1) {
            if (normal_flush_buffer(f, false) != 0)
                break;
        }
        long run = std::min<long>(n - done, PACKFILE_BUFFER_SIZE - 1 - f->buffer_count);
        memcpy(f->buffer_position, in + done, static_cast<size_t>(run));
        f->buffer_position += run;
        f->buffer_count += static_cast<int32_t>(run);
        done += run;
    }
    return done;
}

// Skips offset bytes forward, in read mode only. Buffered bytes go first, then bytes not yet
// loaded, limited to remaining. Returns 0 even when fewer bytes could be skipped. Example:
// buffer_count 10, remaining 100 and offset 50 take 10 from the buffer and 40 from the source,
// leaving remaining 60.
int normal_fseek(void *userdata, int offset)
{
    auto *f = static_cast<PACKFILE *>(userdata);
    if ((f->flags & PACKFILE_WRITING) || offset < 0)
        return -1;

    int skipped = 0;
    int rest = offset;

    // Bytes already in the buffer.
    int from_buffer = std::min<int>(rest, std::max<int32_t>(f->buffer_count, 0));
    if (from_buffer > 0) {
        f->buffer_position += from_buffer;
        f->buffer_count -= from_buffer;
        skipped += from_buffer;
        rest -= from_buffer;
        if (f->buffer_count <= 0 && f->remaining <= 0)
            set_eof(f);
    }

    // The request is cut to what remains: offset 500 with 60 remaining skips 60.
    int n = std::min<int32_t>(rest, std::max<int32_t>(f->remaining, 0));
    if (n > 0) {
        if ((f->flags & PACKFILE_COMPRESSED) || f->password_copy) {
            // Decoding and unscrambling need every byte to pass.
            while (n > 0) {
                if (normal_getc(f) == EOF)
                    break;
                skipped++;
                n--;
            }
        } else {
            // An uncompressed, unscrambled stream moves its source directly: the enclosing
            // stream's fseek for a chunk, or a relative seek on the file.
            bool ok = f->parent ? f->parent->vtable->pf_fseek(f->parent->userdata, n) == 0
                                : al_fseek(f->file, n, ALLEGRO_SEEK_CUR);
            if (ok) {
                f->remaining -= n;
                skipped += n;
                if (f->remaining <= 0)
                    set_eof(f);
            } else if (!f->parent) {
                f->flags |= PACKFILE_FAILED;
            }
        }
    }

    // position is updated here because pack_fseek leaves it unchanged.
    f->position = add_wrapping(f->position, skipped);
    return 0;
}

int normal_feof(void *userdata)
{
    return (static_cast<PACKFILE *>(userdata)->flags & PACKFILE_AT_EOF) != 0;
}

int normal_ferror(void *userdata)
{
    return (static_cast<PACKFILE *>(userdata)->flags & PACKFILE_FAILED) != 0;
}

// Closes what a normal stream holds (parent or file, states, strings) and
// frees it. Returns 0, or -1 when data could not be written or closed.
int close_normal(PACKFILE *f);

// Copies a written chunk's temporary file into the chunk's parent, after its
// two sizes, and returns the parent. Closes everything the chunk held except
// the record itself. ok tells whether all went well; when not, the parent is
// marked failed, so the failure shows when the parent is closed.
PACKFILE *finish_written_chunk(PACKFILE *chunk, bool *ok);

// A written chunk is first copied into its parent, then the parent is closed too, so pack_fclose
// on a chunk closes the whole file. A chunk failure gives -1 even when the parent closes without
// error.
int normal_fclose(void *userdata)
{
    auto *f = static_cast<PACKFILE *>(userdata);
    if ((f->flags & PACKFILE_WRITING) && (f->flags & PACKFILE_IN_CHUNK)) {
        bool ok = false;
        PACKFILE *parent = finish_written_chunk(f, &ok);
        int result = pack_fclose(parent);
        return ok ? result : -1;
    }
    // Any other stream, including a chunk being read, closes its parent chain through
    // close_normal.
    return close_normal(f);
}

int close_normal(PACKFILE *f)
{
    int result = 0;
    if (f->flags & PACKFILE_WRITING) {
        // last=true makes the encoder finish its stream. A failure recorded earlier also yields
        // -1, even when nothing is left to flush.
        if (normal_flush_buffer(f, true) != 0 || (f->flags & PACKFILE_FAILED))
            result = -1;
    }
    // The parent is closed recursively, so closing the top of a chain closes every layer down to
    // the file.
    if (f->parent) {
        if (pack_fclose(f->parent) != 0)
            result = -1;
        f->parent = nullptr;
    } else if (f->file) {
        if (!al_fclose(f->file))
            result = -1;
        f->file = nullptr;
    }
    if (f->pack_state) {
        free_lzss_pack_data(f->pack_state);
        f->pack_state = nullptr;
    }
    if (f->unpack_state) {
        free_lzss_unpack_data(f->unpack_state);
        f->unpack_state = nullptr;
    }
    free(f->password_copy);
    f->password_copy = nullptr;
    f->password_position = nullptr;
    return result;
}

PACKFILE *finish_written_chunk(PACKFILE *chunk, bool *ok)
{
    *ok = false;
    // The caller's byte count is the bytes flushed plus those still buffered, less the 4 id bytes.
    // A plain chunk wrote its id through its own buffer, and a compressed chunk starts remaining
    // at 4 to match. Example: 10000 bytes written into a plain chunk give 10004 here, so data_size
    // is 10000.
    const int32_t data_size = add_wrapping(chunk->remaining, chunk->buffer_count - 4);
    _packfile_datasize = data_size;

    PACKFILE *parent;
    // A compressed chunk reaches the outer stream through its raw writer. The link is cut in
    // either case, so close_normal below closes only the temporary file and not the outer stream.
    if (chunk->flags & PACKFILE_COMPRESSED) {
        parent = chunk->parent->parent;
        chunk->parent->parent = nullptr;
    } else {
        parent = chunk->parent;
        chunk->parent = nullptr;
    }
    chunk->flags &= ~PACKFILE_IN_CHUNK;

    // The name is kept out of close_normal's reach so the temporary file can be reopened and then
    // removed.
    char *name = chunk->filename;
    chunk->filename = nullptr;
    const bool written = close_normal(chunk) == 0;

    // When the chunk's data could not all be written, it is left out.
    PACKFILE *tmp = written && name ? pack_fopen(name, "r") : nullptr;
    // On failure the temporary file is removed and the parent marked failed; none of the chunk's
    // bytes go into it.
    if (!tmp) {
        if (name)
            al_remove_filename(name);
        free(name);
        parent->flags |= PACKFILE_FAILED;
        return parent;
    }

    // Opened with "r" rather than "rp", so the file is read raw: remaining is its whole size, and
    // the stored size leaves out the 4-byte id.
    const int32_t stored_size = add_wrapping(tmp->remaining, -4);
    _packfile_filesize = stored_size;
    // The id tells a compressed temporary file from a stored one; either way the id itself is not
    // copied.
    const int32_t id = pack_mgetl(tmp);
    const bool compressed = id == packfile_encrypt_id(PACKFILE_MAGIC_COMPRESSED, 1);

    pack_mputl(stored_size, parent);
    // The header is the stored size, then the data size, negated for compressed data; the negation
    // is done unsigned. Example: 10000 decoded bytes stored compressed give -10000, and
    // pack_fopen_chunk reads this sign back.
    pack_mputl(compressed ? static_cast<int32_t>(0u - static_cast<uint32_t>(data_size)) : data_size, parent);

    unsigned char block[PACKFILE_BUFFER_SIZE];
    // Copies block by block. A short read marks the end; a short write stops the copy, and *ok
    // then depends on pack_ferror(parent).
    for (;;) {
        long n = pack_fread(block, sizeof(block), tmp);
        if (n <= 0)
            break;
        if (pack_fwrite(block, n, parent) != n)
            break;
        if (n < static_cast<long>(sizeof(block)))
            break;
    }
    const bool read_failed = pack_ferror(tmp) != 0;
    pack_fclose(tmp);
    al_remove_filename(name);
    free(name);
    if (read_failed)
        parent->flags |= PACKFILE_FAILED;
    *ok = !read_failed && !pack_ferror(parent);
    return parent;
}

// Opening helpers for the four cases of a normal stream.
PACKFILE *open_compressed_reader(PACKFILE *f, const char *filename, ALLEGRO_FILE *file)
{
    // f decodes, and its parent is a raw stream over the same file, which in the current scheme
    // also unscrambles. Every failure path closes the file, directly or through the parent.
    f->unpack_state = create_lzss_unpack_data();
    if (!f->unpack_state) {
        release_packfile(f);
        al_fclose(file);
        return nullptr;
    }
    f->parent = _pack_fpopen(filename, file, "rb");
    if (!f->parent) {
        release_packfile(f);
        return nullptr;
    }
    // The id comes first in the file. Comparing it with ids derived from the current password
    // tells which scheme wrote the file and whether it is compressed.
    int32_t id = pack_mgetl(f->parent);

    if (the_password[0] && (id == packfile_encrypt_id(PACKFILE_MAGIC_COMPRESSED, 0) ||
                            id == packfile_encrypt_id(PACKFILE_MAGIC_STORED, 0))) {
        // The older password scheme: the file is read again from its start
        // without byte scrambling; only LZSS flag bytes are scrambled.
        PACKFILE *old_parent = f->parent;
        // The file is detached so that releasing the first raw stream leaves it open for the
        // second, which rewinds it to the start.
        old_parent->file = nullptr;
        release_packfile(old_parent);
        f->parent = _pack_fpopen(filename, file, "rb");
        if (!f->parent) {
            release_packfile(f);
            return nullptr;
        }
        f->parent->flags |= PACKFILE_OLD_SCRAMBLE;
        // Skips the id again in the second stream.
        pack_mgetl(f->parent);
        if (!take_password_copy(f)) {
            pack_fclose(f->parent);
            f->parent = nullptr;
            release_packfile(f);
            return nullptr;
        }
        f->flags |= PACKFILE_OLD_SCRAMBLE;
        // Maps an old-scheme id to its current-scheme match, so the checks below cover both.
        id = id == packfile_encrypt_id(PACKFILE_MAGIC_COMPRESSED, 0)
                 ? packfile_encrypt_id(PACKFILE_MAGIC_COMPRESSED, 1)
                 : packfile_encrypt_id(PACKFILE_MAGIC_STORED, 1);
    }

    if (id == packfile_encrypt_id(PACKFILE_MAGIC_COMPRESSED, 1)) {
        // The decoded size is unknown, so remaining is set to its maximum; reading ends only when
        // the decoder runs out.
        f->remaining = INT32_MAX;
        return f;
    }
    PACKFILE *parent = f->parent;
    f->parent = nullptr;
    // A stored file needs no decoding layer, so the raw stream itself goes to the caller and f is
    // freed.
    if (id == packfile_encrypt_id(PACKFILE_MAGIC_STORED, 1)) {
        // The caller's data starts after the id.
        parent->position = 0;
        release_packfile(f);
        return parent;
    }
    // Any other id is rejected: everything is closed and null returned.
    pack_fclose(parent);
    release_packfile(f);
    return nullptr;
}

} // namespace

// Without a password the id is returned unchanged; otherwise a mask built from the password is
// XORed in. Each character is sign-extended first, so characters from 0x80 up also flip the upper
// bytes. Example for "ab": the first loop gives 0x00006261 and the second 0x61626162, so the mask
// is 0x61620303, or 0x61620329 in the current scheme.
int32_t packfile_encrypt_id(int32_t id, int new_scheme)
{
    const char *p = the_password;
    if (!p[0])
        return id;
    auto as_signed = [](char c) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c))); };
    uint32_t mask = 0;
    for (int i = 0; p[i]; i++)
        mask ^= as_signed(p[i]) << ((i & 3) * 8);
    // pos wraps to 0 at the end of the password, so even a one-character password fills all four
    // bytes.
    for (int i = 0, pos = 0; i < 4; i++) {
        mask ^= as_signed(p[pos++]) << (24 - i * 8);
        if (!p[pos])
            pos = 0;
    }
    if (new_scheme)
        mask ^= NEW_SCHEME_ID_MASK;
    return static_cast<int32_t>(static_cast<uint32_t>(id) ^ mask);
}

// Returns the next password character as an unsigned value and wraps to the start after the last
// one, so "ab" gives a, b, a, b. Without a copy it returns 0, which leaves XORed bytes unchanged.
int packfile_next_password_char(PACKFILE *f)
{
    if (!f->password_position || !*f->password_position)
        return 0;
    int c = static_cast<unsigned char>(*f->password_position++);
    if (!*f->password_position)
        f->password_position = f->password_copy;
    return c;
}

// Keeps at most PACKFILE_PASSWORD_MAX characters; null or empty clears the password. Returns the
// number kept. Streams already open keep the copy they took when opened.
int packfile_password(const char *password)
{
    int i = 0;
    if (password) {
        while (i < PACKFILE_PASSWORD_MAX && password[i]) {
            the_password[i] = password[i];
            i++;
        }
    }
    the_password[i] = 0;
    return i;
}

// Any 'w' in mode opens the file for binary writing, otherwise for reading; the other letters are
// handled by _pack_fpopen.
PACKFILE *pack_fopen(const char *filename, const char *mode)
{
    assert(filename && mode);
    bool writing = false;
    for (const char *m = mode; *m; m++) {
        if (*m == 'w' || *m == 'W')
            writing = true;
    }
    ALLEGRO_FILE *file = al_fopen(filename, writing ? "wb" : "rb");
    if (!file)
        return nullptr;
    return _pack_fpopen(filename, file, mode);
}

// Takes ownership of file: every failure path closes it, and otherwise it belongs to the returned
// stream or a layer under it. Mode letters apply in order, so later ones win: "wp!" writes
// uncompressed with an id.
PACKFILE *_pack_fpopen(const char *filename, ALLEGRO_FILE *file, const char *mode)
{
    assert(file && mode);
    PACKFILE *f = create_packfile();
    if (!f) {
        al_fclose(file);
        return nullptr;
    }
    bool write_id = false;
    for (const char *m = mode; *m; m++) {
        switch (*m) {
        case 'w': case 'W': f->flags |= PACKFILE_WRITING; break;
        case 'r': case 'R': f->flags &= ~PACKFILE_WRITING; break;
        case 'p': case 'P': f->flags |= PACKFILE_COMPRESSED; break;
        // '!' asks for the stored-file id and rules out compression.
        case '!': f->flags &= ~PACKFILE_COMPRESSED; write_id = true; break;
        default: break;
        }
    }
    if (filename) {
        f->filename = copy_string(filename);
        if (!f->filename) {
            release_packfile(f);
            al_fclose(file);
            return nullptr;
        }
    }

    if (f->flags & PACKFILE_WRITING) {
        if (f->flags & PACKFILE_COMPRESSED) {
            f->pack_state = create_lzss_pack_data();
            if (!f->pack_state) {
                release_packfile(f);
                al_fclose(file);
                return nullptr;
            }
            // The compressed writer sits over a raw writer on the same file. The id goes straight
            // into the raw stream, before any encoded byte.
            f->parent = _pack_fpopen(filename, file, "wb");
            if (!f->parent) {
                release_packfile(f);
                return nullptr;
            }
            pack_mputl(packfile_encrypt_id(PACKFILE_MAGIC_COMPRESSED, 1), f->parent);
            // Counts the id bytes already written, matching the plain case where the id passes
            // through the stream's own buffer; finish_written_chunk subtracts 4 in both cases.
            f->remaining = 4;
        } else {
            if (!take_password_copy(f)) {
                release_packfile(f);
                al_fclose(file);
                return nullptr;
            }
            f->remaining = 0;
            f->file = file;
            if (write_id) {
                // The id is written through f itself, so it is buffered, scrambled and counted in
                // remaining like data.
                pack_mputl(packfile_encrypt_id(PACKFILE_MAGIC_STORED, 1), f);
                f->position = 0; // the caller's data starts after the id
            }
        }
        return f;
    }

    // Reading with 'p' checks the file's id; without it the file is read raw from its first byte.
    if (f->flags & PACKFILE_COMPRESSED)
        return open_compressed_reader(f, filename, file);

    int64_t size = al_fsize(file);
    if (size < 0 || !al_fseek(file, 0, ALLEGRO_SEEK_SET) || !take_password_copy(f)) {
        release_packfile(f);
        al_fclose(file);
        return nullptr;
    }
    // Files larger than INT32_MAX bytes are read only up to that many.
    f->remaining = static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
    f->file = file;
    return f;
}

// A user stream: every call goes to vtable with the caller's userdata. is_normal 0 makes the chunk
// functions refuse it and keeps pack_fclose from freeing strings it never had.
PACKFILE *pack_fopen_vtable(const PACKFILE_VTABLE *vtable, void *userdata)
{
    assert(vtable);
    auto *f = static_cast<PACKFILE *>(malloc(sizeof(PACKFILE)));
    if (!f)
        return nullptr;
    memset(f, 0, sizeof(*f));
    f->vtable = vtable;
    f->userdata = userdata;
    f->is_normal = 0;
    f->buffer_position = f->buffer;
    return f;
}

// The vtable close runs first. For a normal stream it has already freed the password copy and set
// it to null, so the frees here release the filename and the record. A null stream returns 0.
int pack_fclose(PACKFILE *f)
{
    if (!f)
        return 0;
    int result = f->vtable->pf_fclose(f->userdata);
    if (f->is_normal) {
        free(f->filename);
        free(f->password_copy);
    }
    free(f);
    return result;
}

// When writing, data goes to a temporary file and is copied into f, behind its header, when the
// chunk is closed. When reading, an 8-byte header is read from f and a stream is returned that
// reads the chunk's data from f.
PACKFILE *pack_fopen_chunk(PACKFILE *f, int pack)
{
    assert(f);
    if (!f->is_normal)
        return nullptr;

    if (f->flags & PACKFILE_WRITING) {
        // Past the depth limit the chunk is stored rather than compressed.
        if (compressed_levels(f) >= PACKFILE_MAX_COMPRESSED_LEVELS)
            pack = 0;
        ALLEGRO_PATH *path = nullptr;
        ALLEGRO_FILE *tmp = al_make_temp_file("pfXXXX", &path);
        if (!tmp) {
            al_destroy_path(path);
            return nullptr;
        }
        char *name = copy_string(al_path_cstr(path, ALLEGRO_NATIVE_PATH_SEP));
        al_destroy_path(path);
        if (!name) {
            al_fclose(tmp);
            return nullptr;
        }
        // The chunk writes to the temporary file; its filename is then replaced by the copy of the
        // temporary name made above.
        PACKFILE *chunk = _pack_fpopen(name, tmp, pack ? "wp" : "w!");
        if (!chunk) {
            al_remove_filename(name);
            free(name);
            return nullptr;
        }
        free(chunk->filename);
        chunk->filename = name;
        // This link lets closing find the outer stream. No data flows through it, since both kinds
        // of writer write to the temporary file.
        if (pack)
            chunk->parent->parent = f;
        else
            chunk->parent = f;
        chunk->flags |= PACKFILE_IN_CHUNK;
        return chunk;
    }

    unsigned char sizes[8];
    for (unsigned char &b : sizes) {
        int c = pack_getc(f);
        if (c == EOF)
            return nullptr;
        b = static_cast<unsigned char>(c);
    }
    auto be32 = [](const unsigned char *b) {
        return static_cast<int32_t>((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]);
    };
    _packfile_filesize = be32(sizes);
    _packfile_datasize = be32(sizes + 4);
    // A negative size marks compression, and INT32_MIN has no positive counterpart.
    if (_packfile_datasize == INT32_MIN)
        return nullptr; // no size can be made of it
    if (_packfile_datasize < 0 && compressed_levels(f) >= PACKFILE_MAX_COMPRESSED_LEVELS)
        return nullptr; // one LZSS layer too many

    PACKFILE *chunk = create_packfile();
    if (!chunk)
        return nullptr;
    // Flags are set outright: the chunk is in read mode and reads from f, with no file of its own.
    chunk->flags = PACKFILE_IN_CHUNK;
    chunk->parent = f;

    // In the old scheme the chunk takes over f's place in the password sequence and f starts over.
    // pack_fclose_chunk hands the position back.
    if ((f->flags & PACKFILE_OLD_SCRAMBLE) && f->password_copy) {
        chunk->password_copy = copy_string(f->password_copy);
        if (!chunk->password_copy) {
            release_packfile(chunk);
            return nullptr;
        }
        chunk->password_position = chunk->password_copy + (f->password_position - f->password_copy);
        f->password_position = f->password_copy;
        chunk->flags |= PACKFILE_OLD_SCRAMBLE;
    }

    if (_packfile_datasize < 0) {
        chunk->unpack_state = create_lzss_unpack_data();
        if (!chunk->unpack_state) {
            if (chunk->password_copy)
                f->password_position = f->password_copy + (chunk->password_position - chunk->password_copy);
            release_packfile(chunk);
            return nullptr;
        }
        chunk->flags |= PACKFILE_COMPRESSED;
        _packfile_datasize = -_packfile_datasize;
    }
    // remaining is the decoded size, so reading stops after exactly the chunk's data.
    chunk->remaining = _packfile_datasize;
    return chunk;
}

// Returns the outer stream, or null for anything that is not a normal chunk.
PACKFILE *pack_fclose_chunk(PACKFILE *f)
{
    assert(f);
    if (!f->is_normal || !(f->flags & PACKFILE_IN_CHUNK))
        return nullptr;

    if (f->flags & PACKFILE_WRITING) {
        // The parent comes back even when the chunk could not be finished:
        // it is marked failed, and still has to be closed.
        bool ok = false;
        PACKFILE *parent = finish_written_chunk(f, &ok);
        // finish_written_chunk has closed everything the chunk held, so only the record is left to
        // free.
        free(f);
        return parent;
    }

    // Reads out the rest of the chunk so f is left just past it; for a compressed chunk this
    // decodes what is left.
    while (f->remaining > 0) {
        if (normal_getc(f) == EOF)
            break;
    }
    PACKFILE *parent = f->parent;
    // Hands back the password position the chunk reached, undoing the reset made at opening.
    if ((f->flags & PACKFILE_OLD_SCRAMBLE) && f->password_copy && parent->password_copy)
        parent->password_position = parent->password_copy + (f->password_position - f->password_copy);
    // The parent is detached and stays open for the caller.
    f->parent = nullptr;
    release_packfile(f);
    return parent;
}

int pack_getc(PACKFILE *f)
{
    assert(f);
    // position wraps instead of overflowing.
    f->position = add_wrapping(f->position, 1);
    return f->vtable->pf_getc(f->userdata);
}

int pack_putc(int c, PACKFILE *f)
{
    assert(f);
    f->position = add_wrapping(f->position, 1);
    return f->vtable->pf_putc(c, f->userdata);
}

int pack_ungetc(int c, PACKFILE *f)
{
    assert(f);
    f->position = add_wrapping(f->position, -1);
    return f->vtable->pf_ungetc(c, f->userdata);
}

long pack_fread(void *bytes, long n, PACKFILE *f)
{
    assert(f && (bytes || n <= 0));
    if (n <= 0)
        return 0;
    f->position = add_wrapping(f->position, n);
    return f->vtable->pf_fread(bytes, n, f->userdata);
}

long pack_fwrite(const void *bytes, long n, PACKFILE *f)
{
    assert(f && (bytes || n <= 0));
    if (n <= 0)
        return 0;
    f->position = add_wrapping(f->position, n);
    return f->vtable->pf_fwrite(bytes, n, f->userdata);
}

int pack_fseek(PACKFILE *f, int offset)
{
    assert(f);
    // position is left to the stream: normal_fseek adds the bytes it actually skipped.
    return f->vtable->pf_fseek(f->userdata, offset);
}

int pack_feof(PACKFILE *f)
{
    assert(f);
    return f->vtable->pf_feof(f->userdata);
}

int pack_ferror(PACKFILE *f)
{
    assert(f);
    return f->vtable->pf_ferror(f->userdata);
}

void *pack_get_userdata(PACKFILE *f)
{
    assert(f);
    return f->userdata;
}

namespace {

// Reads count bytes into b; false when one is missing.
bool get_bytes(PACKFILE *f, int *b, int count)
{
    // Stops at the first EOF; bytes read before it stay consumed.
    for (int i = 0; i < count; i++) {
        b[i] = pack_getc(f);
        if (b[i] == EOF)
            return false;
    }
    return true;
}

// Writes count bytes, stopping at the first that is not written.
bool put_bytes(PACKFILE *f, const int *b, int count)
{
    for (int i = 0; i < count; i++) {
        if (pack_putc(b[i], f) == EOF)
            return false;
    }
    return true;
}

} // namespace

int pack_igetw(PACKFILE *f)
{
    int b[2];
    if (!get_bytes(f, b, 2))
        return EOF;
    // Little-endian: bytes 0x34, 0x12 give 0x1234.
    return b[0] | (b[1] << 8);
}

int32_t pack_igetl(PACKFILE *f)
{
    int b[4];
    if (!get_bytes(f, b, 4))
        return EOF;
    return static_cast<int32_t>(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24));
}

int pack_mgetw(PACKFILE *f)
{
    int b[2];
    if (!get_bytes(f, b, 2))
        return EOF;
    // Big-endian: bytes 0x12, 0x34 give 0x1234.
    return (b[0] << 8) | b[1];
}

int32_t pack_mgetl(PACKFILE *f)
{
    int b[4];
    if (!get_bytes(f, b, 4))
        return EOF;
    // Built unsigned so that a top byte above 0x7F does not shift into an int's sign bit. Bytes 12
    // 34 56 78 give 0x12345678.
    return static_cast<int32_t>((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]));
}

int pack_iputw(int w, PACKFILE *f)
{
    const int b[2] = {w & 0xFF, (w >> 8) & 0xFF};
    // Only the low 16 bits are written; w is returned unchanged on success.
    return put_bytes(f, b, 2) ? w : EOF;
}

int32_t pack_iputl(int32_t l, PACKFILE *f)
{
    const uint32_t u = static_cast<uint32_t>(l);
    const int b[4] = {int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF), int(u >> 24)};
    return put_bytes(f, b, 4) ? l : EOF;
}

int pack_mputw(int w, PACKFILE *f)
{
    const int b[2] = {(w >> 8) & 0xFF, w & 0xFF};
    return put_bytes(f, b, 2) ? w : EOF;
}

int32_t pack_mputl(int32_t l, PACKFILE *f)
{
    const uint32_t u = static_cast<uint32_t>(l);
    // The most significant byte goes first, the order pack_mgetl reads back.
    const int b[4] = {int(u >> 24), int((u >> 16) & 0xFF), int((u >> 8) & 0xFF), int(u & 0xFF)};
    return put_bytes(f, b, 4) ? l : EOF;
}

// Reads one line into p, ending at "\n", "\r\n", a lone "\r" or the end of data; the break itself
// is not stored. An empty line returns p holding an empty string. Null comes back with p empty
// when the first read gives EOF.
char *pack_fgets(char *p, int max, PACKFILE *f)
{
    assert(p && f);
    if (max <= 0)
        return nullptr;
    int c = pack_getc(f);
    if (c == EOF) {
        p[0] = 0;
        return nullptr;
    }
    int n = 0;
    for (;;) {
        if (c == EOF || c == '\n')
            break;
        if (c == '\r') {
            int next = pack_getc(f);
            // After a lone "\r" the next byte is pushed back to start the following line.
            if (next != '\n' && next != EOF)
                pack_ungetc(next, f);
            break;
        }
        // Example: max 4 with the line "abcdef" stores "abc", pushes back 'd' and returns null.
        if (n >= max - 1) {
            pack_ungetc(c, f);
            p[n] = 0;
            return nullptr;
        }
        p[n++] = static_cast<char>(c);
        c = pack_getc(f);
    }
    p[n] = 0;
    return p;
}

int pack_fputs(const char *p, PACKFILE *f)
{
    assert(p && f);
    for (; *p; p++) {
        // Each "\n" goes out as "\r\n", and the first byte that fails ends the write with EOF.
        if (*p == '\n' && pack_putc('\r', f) == EOF)
            return EOF;
        if (pack_putc(static_cast<unsigned char>(*p), f) == EOF)
            return EOF;
    }
    return 0;
}
