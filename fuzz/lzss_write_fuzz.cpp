// Arbitrary bytes through the LZSS encoder, fed in pieces whose sizes come
// from the input, then decoded again: the bytes must come back, the encoder's
// output must not depend on how its input was cut.
#include <allegro5/allegro.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/lzss.h"
#include "core/packfile.h"
#include "tests/core/memory_packfile.h"

namespace {

// Encodes `data` in pieces cut by `cuts` (cycled), with `state`.
std::string encode(LZSS_PACK_STATE *state, const std::vector<uint8_t> &data, const std::vector<int> &cuts)
{
    MemoryStream out;
    PACKFILE *f = memory_packfile(&out);
    size_t at = 0, k = 0;
    while (at < data.size()) {
        size_t n = static_cast<size_t>(cuts[k++ % cuts.size()]);
        if (n > data.size() - at)
            n = data.size() - at;
        const bool last = at + n == data.size();
        lzss_write(f, state, static_cast<int>(n), data.data() + at, last);
        at += n;
    }
    pack_fclose(f);
    return out.data;
}

std::vector<uint8_t> decode(LZSS_UNPACK_STATE *state, const std::string &stream, size_t expected)
{
    MemoryStream in;
    in.data = stream;
    PACKFILE *f = memory_packfile(&in);
    std::vector<uint8_t> out(expected + 64);
    int n = lzss_read(f, state, static_cast<int>(expected), out.data());
    pack_fclose(f);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = al_install_system(ALLEGRO_VERSION_INT, nullptr);
    (void)started;
    if (size < 2)
        return 0;
    // The first byte picks the piece sizes; the rest is the payload, widened
    // by repeating it so long matches and window wrap-around happen.
    const std::vector<int> schedules[] = {{1}, {7}, {17, 1, 18}, {4096}, {3, 4095, 2}, {100000}};
    const std::vector<int> &cuts = schedules[data[0] % 6];
    const int repeats = 1 + (data[0] >> 4);
    std::vector<uint8_t> payload;
    for (int r = 0; r < repeats; r++)
        payload.insert(payload.end(), data + 1, data + size);

    LZSS_PACK_STATE *pack = create_lzss_pack_data();
    LZSS_PACK_STATE *whole = create_lzss_pack_data();
    LZSS_UNPACK_STATE *unpack = create_lzss_unpack_data();
    const std::string stream = encode(pack, payload, cuts);
    if (stream != encode(whole, payload, {static_cast<int>(payload.size())}))
        abort(); // the cut of the input changed the output
    if (decode(unpack, stream, payload.size()) != payload)
        abort();
    free_lzss_pack_data(pack);
    free_lzss_pack_data(whole);
    free_lzss_unpack_data(unpack);
    return 0;
}
