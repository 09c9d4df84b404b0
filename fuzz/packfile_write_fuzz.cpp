// Packed-file writing: the input is a list of operations (blocks, bytes,
// integers, text lines, long runs, chunks opened stored or compressed and
// closed again) applied to a new packed file of a mode and password taken
// from the first byte. The file is then read back and must give every byte
// and every chunk as written, a chunk compressed exactly when it asked to be,
// the LZSS layers allowed it and it holds anything; no temporary file may be
// left behind.
#include "core/packfile.h"

#include <allegro5/allegro.h>

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

struct Node;

// One piece of a stream's content: bytes, or a chunk.
struct Item {
    std::string bytes;
    std::unique_ptr<Node> chunk;
};

struct Node {
    std::vector<Item> items;
    int levels = 0;         // LZSS layers the node's bytes pass through
    bool compressed = false; // the chunk itself is compressed
    // A chunk's data size carries its compression as a sign, so a chunk
    // that holds nothing reads back as stored.
    bool holds_data() const
    {
        for (const Item &item : items)
            if (item.chunk || !item.bytes.empty())
                return true;
        return false;
    }
    void add(const std::string &b)
    {
        if (items.empty() || items.back().chunk)
            items.emplace_back();
        items.back().bytes += b;
    }
};

struct Input {
    const uint8_t *data;
    size_t size, at = 0;
    bool more() const { return at < size; }
    int byte() { return at < size ? data[at++] : 0; }
    std::string take(size_t n)
    {
        n = std::min(n, size - at);
        std::string s(reinterpret_cast<const char *>(data + at), n);
        at += n;
        return s;
    }
};

std::string dir;

int entries()
{
    int n = 0;
    DIR *d = opendir(dir.c_str());
    if (!d)
        return -1;
    while (dirent *e = readdir(d))
        if (e->d_name[0] != '.')
            n++;
    closedir(d);
    return n;
}

void write(Input &in, PACKFILE *root, Node *root_node)
{
    std::vector<std::pair<PACKFILE *, Node *>> open = {{root, root_node}};
    int steps = 0;
    while (in.more() && steps++ < 200) {
        PACKFILE *f = open.back().first;
        Node *node = open.back().second;
        switch (in.byte() % 8) {
        case 0: {
            std::string b = in.take(static_cast<size_t>(in.byte()) + 1);
            check(pack_fwrite(b.data(), static_cast<long>(b.size()), f) == static_cast<long>(b.size()));
            node->add(b);
            break;
        }
        case 1: {
            int c = in.byte();
            check(pack_putc(c, f) == c);
            node->add(std::string(1, static_cast<char>(c)));
            break;
        }
        case 2: {
            std::string b = in.take(4);
            b.resize(4, '\0');
            int32_t v = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(b[0])) << 24 |
                                             static_cast<uint32_t>(static_cast<uint8_t>(b[1])) << 16 |
                                             static_cast<uint32_t>(static_cast<uint8_t>(b[2])) << 8 |
                                             static_cast<uint8_t>(b[3]));
            check(pack_mputl(v, f) == v);
            node->add(b);
            break;
        }
        case 3: {
            int w = in.byte() | in.byte() << 8;
            check(pack_iputw(w, f) == w);
            node->add(std::string{static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)});
            break;
        }
        case 4: {
            std::string line = in.take(static_cast<size_t>(in.byte() % 17));
            line = line.substr(0, line.find('\0'));
            check(pack_fputs(line.c_str(), f) == 0);
            std::string expected;
            for (char c : line) {
                if (c == '\n')
                    expected += '\r';
                expected += c;
            }
            node->add(expected);
            break;
        }
        case 5: {
            if (open.size() > 6)
                break;
            const bool pack = in.byte() & 1;
            PACKFILE *chunk = pack_fopen_chunk(f, pack);
            check(chunk != nullptr);
            node->items.emplace_back();
            node->items.back().chunk.reset(new Node);
            Node *child = node->items.back().chunk.get();
            child->compressed = pack && node->levels < PACKFILE_MAX_COMPRESSED_LEVELS;
            child->levels = node->levels + (child->compressed ? 1 : 0);
            open.emplace_back(chunk, child);
            break;
        }
        case 6:
            if (open.size() > 1) {
                check(pack_fclose_chunk(f) == open[open.size() - 2].first);
                open.pop_back();
            }
            break;
        default: {
            const int c = in.byte();
            std::string run(static_cast<size_t>(in.byte()) * 37 + 1, static_cast<char>(c));
            check(pack_fwrite(run.data(), static_cast<long>(run.size()), f) == static_cast<long>(run.size()));
            node->add(run);
            break;
        }
        }
    }
    while (open.size() > 1) {
        check(pack_fclose_chunk(open.back().first) == open[open.size() - 2].first);
        open.pop_back();
    }
}

void verify(PACKFILE *f, const Node *node)
{
    for (const Item &item : node->items) {
        if (item.chunk) {
            PACKFILE *chunk = pack_fopen_chunk(f, 0);
            check(chunk != nullptr);
            check(((chunk->flags & PACKFILE_COMPRESSED) != 0) ==
                  (item.chunk->compressed && item.chunk->holds_data()));
            verify(chunk, item.chunk.get());
            check(pack_getc(chunk) == EOF && pack_feof(chunk) && !pack_ferror(chunk));
            check(pack_fclose_chunk(chunk) == f);
        } else {
            std::string got(item.bytes.size(), '\0');
            check(pack_fread(&got[0], static_cast<long>(got.size()), f) == static_cast<long>(got.size()));
            check(got == item.bytes);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!al_install_system(ALLEGRO_VERSION_INT, nullptr))
        abort();
    // Chunks collect in temporary files: a folder of this run's own.
    char pattern[] = "/tmp/packfile_write_fuzz.XXXXXX";
    if (!mkdtemp(pattern))
        abort();
    dir = pattern;
    setenv("TMPDIR", dir.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const char *const write_modes[] = {"w", "w!", "wp", "wp"};
    static const char *const passwords[] = {nullptr, "pw", "\xE9t\xE9", nullptr};
    const int control = data[0];
    const char *mode = write_modes[control & 3];
    Input in{data + 1, size - 1};
    const std::string name = dir + "/root.dat";

    packfile_password(passwords[(control >> 2) & 3]);
    Node root;
    root.levels = mode[1] == 'p' ? 1 : 0;
    PACKFILE *f = pack_fopen(name.c_str(), mode);
    check(f != nullptr);
    write(in, f, &root);
    check(pack_fclose(f) == 0);
    check(entries() == 1);

    PACKFILE *r = pack_fopen(name.c_str(), mode[1] ? "rp" : "r");
    check(r != nullptr);
    verify(r, &root);
    check(pack_getc(r) == EOF && !pack_ferror(r));
    pack_fclose(r);
    packfile_password(nullptr);
    return 0;
}
