// Allegro file interface over packed file streams.
#include "core/packfile_adapter.h"

#include <algorithm>
#include <climits>

#include "core/packfile.h"

namespace {

PACKFILE *packfile_of(ALLEGRO_FILE *handle)
{
    return static_cast<PACKFILE *>(al_get_file_userdata(handle));
}

void *adapter_open(const char *filename, const char *mode)
{
    return pack_fopen(filename, mode);
}

bool adapter_close(ALLEGRO_FILE *handle)
{
    pack_fclose(packfile_of(handle));
    return true;
}

size_t adapter_read(ALLEGRO_FILE *handle, void *bytes, size_t size)
{
    PACKFILE *f = packfile_of(handle);
    auto *out = static_cast<unsigned char *>(bytes);
    size_t done = 0;
    // Blocks larger than a stream's 32-bit counts are handed over in pieces.
    while (done < size) {
        long piece = static_cast<long>(std::min<size_t>(size - done, INT_MAX / 2));
        long got = pack_fread(out + done, piece, f);
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
        if (got < piece)
            break;
    }
    return done;
}

size_t adapter_write(ALLEGRO_FILE *handle, const void *bytes, size_t size)
{
    PACKFILE *f = packfile_of(handle);
    const auto *in = static_cast<const unsigned char *>(bytes);
    size_t done = 0;
    while (done < size) {
        long piece = static_cast<long>(std::min<size_t>(size - done, INT_MAX / 2));
        long put = pack_fwrite(in + done, piece, f);
        if (put <= 0)
            break;
        done += static_cast<size_t>(put);
        if (put < piece)
            break;
    }
    return done;
}

bool adapter_flush(ALLEGRO_FILE *)
{
    return true;
}

int64_t adapter_tell(ALLEGRO_FILE *handle)
{
    return packfile_of(handle)->position;
}

bool adapter_seek(ALLEGRO_FILE *handle, int64_t offset, int)
{
    // Packed streams only skip forward, from where they are.
    if (offset < 0 || offset > INT_MAX)
        return false;
    return pack_fseek(packfile_of(handle), static_cast<int>(offset)) == 0;
}

bool adapter_eof(ALLEGRO_FILE *handle)
{
    return pack_feof(packfile_of(handle)) != 0;
}

int adapter_error(ALLEGRO_FILE *handle)
{
    return pack_ferror(packfile_of(handle)) ? 1 : 0;
}

const char *adapter_error_message(ALLEGRO_FILE *)
{
    return "";
}

void adapter_clear_error(ALLEGRO_FILE *)
{
}

off_t adapter_size(ALLEGRO_FILE *)
{
    return -1;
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
