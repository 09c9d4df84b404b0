// Arbitrary bytes as a packed file: opened as a plain or packed stream, with
// or without a password, then read through nested chunks, seeks, lines and
// integers as the first bytes direct.
#include <allegro5/allegro.h>
#include <allegro5/allegro_memfile.h>

#include <cstdint>
#include <vector>

#include "core/packfile.h"

namespace {

struct Control {
    const uint8_t *data;
    size_t size, at;
    int next() { return at < size ? data[at++] : 0; }
};

void read_stream(PACKFILE *f, Control &control, int depth)
{
    char line[16];
    unsigned char block[300];
    for (int step = 0; step < 24 && !pack_feof(f) && !pack_ferror(f); step++) {
        switch (control.next() % 8) {
        case 0: pack_getc(f); break;
        case 1: pack_fread(block, control.next() + 1, f); break;
        case 2: pack_fseek(f, control.next() * 37); break;
        case 3: pack_fgets(line, control.next() % 17, f); break;
        case 4: pack_mgetl(f); pack_igetw(f); break;
        case 5: {
            if (depth >= 4)
                break;
            PACKFILE *chunk = pack_fopen_chunk(f, 0);
            if (chunk) {
                read_stream(chunk, control, depth + 1);
                if (pack_fclose_chunk(chunk) != f)
                    __builtin_trap();
            }
            break;
        }
        case 6: pack_ungetc(control.next(), f); break;
        default: pack_fread(block, sizeof(block), f); break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = al_install_system(ALLEGRO_VERSION_INT, nullptr);
    (void)started;
    if (size < 8)
        return 0;
    // Eight control bytes: mode, password, then the steps' choices.
    Control control = {data, 8, 0};
    const int flags = control.next();
    const char *mode = (flags & 1) ? "rp" : "r";
    packfile_password((flags & 2) ? "pw" : ((flags & 4) ? "\xE9t\xE9" : nullptr));
    data += 8;
    size -= 8;

    // The rest of the control comes from the end of the packed bytes.
    std::vector<uint8_t> copy(data, data + size);
    copy.push_back(0);
    ALLEGRO_FILE *mem = al_open_memfile(copy.data(), static_cast<int64_t>(copy.size()), "r");
    if (!mem)
        return 0;
    PACKFILE *f = _pack_fpopen(nullptr, mem, mode);
    if (f) {
        Control steps = {data, size, size / 2};
        read_stream(f, steps, 0);
        pack_fclose(f);
    }
    packfile_password(nullptr);
    return 0;
}
