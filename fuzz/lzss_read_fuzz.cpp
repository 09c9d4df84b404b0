// Arbitrary bytes as an LZSS stream, decoded in pieces of a size taken from
// the first byte, both through a caller-made stream (one pack_getc per byte)
// and through a buffered packfile over a memory file; the two must agree.
#include <allegro5/allegro.h>
#include <allegro5/allegro_memfile.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/lzss.h"
#include "core/packfile.h"
#include "tests/core/memory_packfile.h"

namespace {

std::string decode(PACKFILE *f, int piece)
{
    LZSS_UNPACK_STATE *state = create_lzss_unpack_data();
    std::string out;
    std::vector<unsigned char> block(static_cast<size_t>(piece));
    int n;
    // Each call either produces bytes or reaches the end of the input.
    while ((n = lzss_read(f, state, piece, block.data())) > 0 && out.size() < (1u << 24))
        out.append(reinterpret_cast<char *>(block.data()), static_cast<size_t>(n));
    free_lzss_unpack_data(state);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = al_install_system(ALLEGRO_VERSION_INT, nullptr);
    (void)started;
    if (size < 1)
        return 0;
    const int pieces[] = {1, 2, 3, 17, 18, 144, 145, 4096};
    const int piece = pieces[data[0] & 7];
    data++;
    size--;

    MemoryStream source;
    source.data.assign(reinterpret_cast<const char *>(data), size);
    PACKFILE *direct = memory_packfile(&source);
    const std::string expected = decode(direct, piece);
    pack_fclose(direct);

    if (size == 0)
        return 0; // a memory file cannot be empty
    std::vector<uint8_t> copy(data, data + size);
    ALLEGRO_FILE *mem = al_open_memfile(copy.data(), static_cast<int64_t>(size), "r");
    if (!mem)
        return 0;
    PACKFILE *buffered = _pack_fpopen(nullptr, mem, "r");
    if (buffered) {
        if (decode(buffered, piece) != expected)
            abort();
        pack_fclose(buffered);
    }
    return 0;
}
