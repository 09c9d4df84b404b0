// LZSS encoder and decoder over packfiles.
#include "core/lzss.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "core/packfile.h"

namespace {

constexpr int N = LZSS_N;
constexpr int F = LZSS_F;
constexpr int THRESHOLD = LZSS_THRESHOLD;
constexpr int NIL = LZSS_NIL;

// Files written in the older password scheme scramble only the flag bytes.
bool old_scramble(const PACKFILE *file)
{
    return file->is_normal && file->password_copy && (file->flags & PACKFILE_OLD_SCRAMBLE);
}

// Look-aheads are compared a word at a time where the byte order and the
// compiler allow it.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && defined(__GNUC__)
#define PLD_LZSS_WORDS 1
#else
#define PLD_LZSS_WORDS 0
#endif

inline uint64_t load64(const unsigned char *p)
{
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
}

// True when the look-aheads at a and b hold the same 18 bytes.
[[maybe_unused]] inline bool same_key(const unsigned char *a, const unsigned char *b)
{
    return a[17] == b[17] && load64(a + 9) == load64(b + 9) && load64(a + 1) == load64(b + 1) && a[0] == b[0];
}

// Points the link of p's parent that leads to p at q instead, and takes p
// out of the tree. Which side it is cannot be foreseen, so the side is
// chosen as data.
inline void relink(LZSS_PACK_STATE *dat, int p, int q)
{
    const int up = dat->parent[p];
    int32_t *side = dat->right[up] == p ? dat->right : dat->left;
    side[up] = q;
    dat->parent[p] = NIL;
}

// Replaces node p of the tree by r, which takes over p's links.
inline void replace_node(LZSS_PACK_STATE *dat, int p, int r)
{
    int32_t *left = dat->left;
    int32_t *right = dat->right;
    int32_t *parent = dat->parent;
    parent[r] = parent[p];
    left[r] = left[p];
    right[r] = right[p];
    parent[left[p]] = r;
    parent[right[p]] = r;
    relink(dat, p, r);
}

// A tree walk in progress: insert_walk runs one, insert_pair two side by
// side.
struct Walk {
    const unsigned char *key;
    int32_t *side;
#if PLD_LZSS_WORDS
    uint64_t key1, key2, key1_order, key2_order;
#endif
    int r, p, match_length, match_position, hint;
    bool done;
};

inline void walk_start(LZSS_PACK_STATE *dat, Walk &w, int r)
{
    w.key = dat->window + r;
    w.side = dat->right;
#if PLD_LZSS_WORDS
    // Bytes 1 to 8 and 9 to 16 of the look-ahead as numbers: the first
    // differing byte is found from the lowest set bit of an exclusive or,
    // and the order of two look-aheads from the byte-swapped values, which
    // compare like the bytes in sequence.
    w.key1 = load64(w.key + 1);
    w.key2 = load64(w.key + 9);
    w.key1_order = __builtin_bswap64(w.key1);
    w.key2_order = __builtin_bswap64(w.key2);
#endif
    w.r = r;
    w.p = N + 1 + w.key[0];
    w.match_length = 0;
    w.match_position = dat->match_position;
    w.hint = NIL;
    w.done = false;
    dat->left[r] = dat->right[r] = NIL;
}

// Compares the walk's look-ahead with the one at other, whose first byte is
// the same: sets the number of equal bytes and whether the look-ahead is the
// greater, or returns false when all 18 bytes are equal.
inline bool compare_keys(const Walk &w, const unsigned char *other, int &length, bool &greater)
{
#if PLD_LZSS_WORDS
    // The direction is data, not a branch: it is as often one way as the
    // other, so it is chosen without jumping. Both orders are found side by
    // side; the first word decides unless it is equal.
    const uint64_t other1 = load64(other + 1);
    const uint64_t other2 = load64(other + 9);
    const uint64_t diff1 = w.key1 ^ other1;
    const uint64_t diff2 = w.key2 ^ other2;
    const bool in_first = diff1 != 0;
    const uint64_t diff = in_first ? diff1 : diff2;
    const bool greater1 = w.key1_order > __builtin_bswap64(other1);
    const bool greater2 = w.key2_order > __builtin_bswap64(other2);
    if (__builtin_expect(diff != 0, 1)) {
        length = (in_first ? 1 : 9) + __builtin_ctzll(diff) / 8;
        greater = in_first ? greater1 : greater2;
        return true;
    }
    if (w.key[17] == other[17])
        return false;
    length = 17;
    greater = w.key[17] > other[17];
    return true;
#else
    int i = 1;
    while (i < F && w.key[i] == other[i])
        i++;
    if (i == F)
        return false;
    length = i;
    greater = w.key[i] > other[i];
    return true;
#endif
}

// One visit: goes to the next node on the way down, or links r where the
// way ends (or in place of an equal node).
inline void walk_step(LZSS_PACK_STATE *dat, Walk &w)
{
    const int next = w.side[w.p];
    if (next == NIL) {
        w.side[w.p] = w.r;
        dat->parent[w.r] = w.p;
        w.done = true;
        return;
    }
    w.p = next;
    int i;
    bool greater;
    if (!compare_keys(w, dat->window + next, i, greater)) {
        // An equal node, the longest possible match: r takes its place in
        // the tree, and the node after it may equal the look-ahead at r + 1.
        w.match_length = F;
        w.match_position = next;
        replace_node(dat, next, w.r);
        w.hint = (next + 1) & (N - 1);
        w.done = true;
        return;
    }
    // A later node only as long as the best so far does not replace it.
    w.match_position = i > w.match_length ? next : w.match_position;
    w.match_length = i > w.match_length ? i : w.match_length;
    w.side = greater ? dat->right : dat->left;
}

// Walks r's tree from the root to r's place, recording the longest match
// on the way. Returns the hint for r + 1 (see insert_node).
#if defined(__GNUC__)
__attribute__((noinline))
#endif
int insert_walk(LZSS_PACK_STATE *dat, int r)
{
    Walk w;
    walk_start(dat, w, r);
    do
        walk_step(dat, w);
    while (!w.done);
    dat->match_length = w.match_length;
    dat->match_position = w.match_position;
    return w.hint;
}

// Inserts r1 and then r2, whose trees differ, with the walks side by side:
// each visit waits for a load, and two chains of loads keep the processor
// busy where one leaves it waiting. The match recorded is r2's, as after
// two insertions one after the other. Returns the hint for r2 + 1.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
int insert_pair(LZSS_PACK_STATE *dat, int r1, int r2)
{
    Walk a, b;
    walk_start(dat, a, r1);
    walk_start(dat, b, r2);
    while (!(a.done && b.done)) {
        if (!a.done)
            walk_step(dat, a);
        if (!b.done)
            walk_step(dat, b);
    }
    // r2's walk starts from the match r1's left behind; it keeps it only
    // when its tree is empty.
    dat->match_length = b.match_length;
    dat->match_position = b.match_length ? b.match_position : a.match_position;
    return b.hint;
}

// Inserts window position r into its tree and records the longest match
// for its look-ahead. The tree never holds two equal look-aheads, so a node
// known to hold exactly r's 18 bytes is the one the walk from the root
// would end at, and it is replaced without the walk.
//
// hint is such a candidate, or NIL. insert_node returns it for the next
// call, which must insert r + 1 after at most the window write at r + 18
// (the main loop's one step): when r matched node p in all 18 bytes, the
// look-ahead at r + 1 equals the one at p + 1 in its first 17 bytes, since
// the only byte written in between is the last of r + 1's look-ahead (the
// nodes lie between s and r, so p + 1 to p + 17 never reach it). p + 1
// then needs to be in the tree and to agree in that last byte.
inline int insert_node(LZSS_PACK_STATE *dat, int r, int hint)
{
    const unsigned char *window = dat->window;
    if (hint != NIL && dat->parent[hint] != NIL && window[r + F - 1] == window[hint + F - 1]) {
        assert(same_key(window + r, window + hint));
        dat->match_position = hint;
        dat->match_length = F;
        replace_node(dat, hint, r);
        return (hint + 1) & (N - 1);
    }
    return insert_walk(dat, r);
}

inline void delete_node(LZSS_PACK_STATE *dat, int p)
{
    int32_t *left = dat->left;
    int32_t *right = dat->right;
    int32_t *parent = dat->parent;
    int q;

    if (parent[p] == NIL)
        return;

    if (right[p] == NIL) {
        q = left[p];
    } else if (left[p] == NIL) {
        q = right[p];
    } else {
        q = left[p];
        if (right[q] != NIL) {
            do {
                q = right[q];
            } while (right[q] != NIL);
            right[parent[q]] = left[q];
            parent[left[q]] = parent[q];
            left[q] = left[p];
            parent[left[p]] = q;
        }
        right[q] = right[p];
        parent[right[p]] = q;
    }
    parent[q] = parent[p];
    relink(dat, p, q);
}

// A new state: window zero-filled, no stream under way (state 0).
template <typename State> State *create_zeroed_state()
{
    return static_cast<State *>(calloc(1, sizeof(State)));
}

} // namespace

LZSS_PACK_STATE *create_lzss_pack_data(void)
{
    return create_zeroed_state<LZSS_PACK_STATE>();
}

void free_lzss_pack_data(LZSS_PACK_STATE *dat)
{
    free(dat);
}

LZSS_UNPACK_STATE *create_lzss_unpack_data(void)
{
    return create_zeroed_state<LZSS_UNPACK_STATE>();
}

void free_lzss_unpack_data(LZSS_UNPACK_STATE *dat)
{
    free(dat);
}

int _al_lzss_incomplete_state(const LZSS_UNPACK_STATE *dat)
{
    return dat->state == 2;
}

void lzss_insertnode(int r, LZSS_PACK_STATE *dat)
{
    insert_node(dat, r, NIL);
}

void lzss_deletenode(int p, LZSS_PACK_STATE *dat)
{
    delete_node(dat, p);
}

namespace {

// Inside a run of one byte value, each step's look-ahead equals the one
// before it: the node just inserted at r is replaced by r + 1, then by
// r + 2 and so on, each taking over the same parent and children. When the
// oldest bytes leaving the window are in no tree, the steps do nothing
// else, so a stretch of them is done at once, leaving the links exactly as
// the steps one by one would. r must hold a full match of the look-ahead at
// r - 1 (the hint of the last insertion is r). Takes up to count bytes of
// in that repeat the byte before them and returns how many it took.
int take_run(LZSS_PACK_STATE *dat, int &s, int &r, const unsigned char *in, int count)
{
    int32_t *left = dat->left;
    int32_t *right = dat->right;
    int32_t *parent = dat->parent;
    unsigned char *window = dat->window;
    const unsigned char value = window[r + F - 1];
    if (parent[r] == NIL)
        return 0;
    int n = 0;
    while (n < count && in[n] == value && parent[(s + n) & (N - 1)] == NIL)
        n++;
    if (n == 0)
        return 0;

    for (int k = 0; k < n; k++) {
        const int at = (s + k) & (N - 1);
        window[at] = value;
        if (at < F - 1)
            window[at + N] = value;
    }
    const int from = r;
    const int to = (r + n) & (N - 1);
    const int below_left = left[from];
    const int below_right = right[from];
    for (int k = 1; k <= n; k++) {
        const int x = (from + k) & (N - 1);
        left[x] = below_left;
        right[x] = below_right;
    }
    parent[to] = parent[from];
    parent[below_left] = to;
    parent[below_right] = to;
    relink(dat, from, to);
    dat->match_position = (to - 1) & (N - 1);
    dat->match_length = F;
    s = (s + n) & (N - 1);
    r = to;
    return n;
}

// Writes one finished group; false when the packfile reports an error.
bool write_group(PACKFILE *file, LZSS_PACK_STATE *dat, bool check_each)
{
    if (old_scramble(file))
        dat->group[0] ^= static_cast<unsigned char>(packfile_next_password_char(file));
    for (int i = 0; i < dat->group_length; i++) {
        pack_putc(dat->group[i], file);
        if (check_each && pack_ferror(file))
            return false;
    }
    return !pack_ferror(file);
}

} // namespace

int lzss_write(PACKFILE *file, LZSS_PACK_STATE *dat, int size, const unsigned char *buf, int last)
{
    int i = dat->loop_index;
    int c = dat->pending_byte;
    int len = dat->lookahead_length;
    int r = dat->r;
    int s = dat->s;
    int last_match_length = dat->last_match_length;
    int pos = 0;
    int hint = NIL; // a node that may equal the next look-ahead
    unsigned char *window = dat->window;

    if (size < 0)
        size = 0;
    if (dat->state != 0 && size == 0 && !last)
        return 0; // nothing to add to a stream under way

    if (dat->state == 2)
        goto resume_main;
    if (dat->state == 1)
        goto resume_fill;

    // A new stream.
    dat->group[0] = 0;
    for (int k = N + 1; k <= N + 256; k++)
        dat->right[k] = NIL;
    for (int k = 0; k < N; k++)
        dat->parent[k] = NIL;
    dat->group_length = 1;
    dat->mask = 1;
    s = 0;
    r = N - F;
    if (size == 0)
        return 0;

    for (len = 0; len < F && pos < size; len++) {
        window[r + len] = buf[pos++];
        if (pos >= size && !last) {
            dat->state = 1;
            goto suspend;
        }
    resume_fill:;
    }

    for (int k = 1; k <= F; k++)
        insert_node(dat, r - k, NIL);
    hint = insert_node(dat, r, NIL);

    while (len > 0) {
        if (dat->match_length > len)
            dat->match_length = len;
        if (dat->match_length <= THRESHOLD) {
            dat->match_length = 1;
            dat->group[0] |= dat->mask;
            dat->group[dat->group_length++] = window[r];
        } else {
            dat->group[dat->group_length++] = static_cast<unsigned char>(dat->match_position & 0xFF);
            dat->group[dat->group_length++] = static_cast<unsigned char>(
                ((dat->match_position >> 4) & 0xF0) | (dat->match_length - (THRESHOLD + 1)));
        }
        dat->mask = static_cast<uint8_t>(dat->mask << 1);
        if (dat->mask == 0) {
            if (!write_group(file, dat, false)) {
                dat->state = 0;
                return -1;
            }
            dat->group[0] = 0;
            dat->group_length = 1;
            dat->mask = 1;
        }
        last_match_length = dat->match_length;
        i = 0;
        {
            // The bytes that can be taken without reaching the end of this
            // call's input go through without the checks for suspension.
            const int plain = std::min(last_match_length, (last ? size : size - 1) - pos);
            for (; i < plain; i++) {
                if (hint == r) {
                    const int taken = take_run(dat, s, r, buf + pos, plain - i);
                    if (taken > 0) {
                        pos += taken;
                        i += taken - 1;
                        hint = r;
                        continue;
                    }
                }
                // Two steps whose insertions go to different trees, with
                // the second step's deletion in neither the first's tree,
                // can do both deletions first and walk both trees at once.
                const int s1 = (s + 1) & (N - 1);
                if (hint == NIL && i + 1 < plain && window[r + 1] != window[r + 2] &&
                    (dat->parent[s1] == NIL || window[s1] != window[r + 1])) {
                    delete_node(dat, s);
                    window[s] = buf[pos];
                    if (s < F - 1)
                        window[s + N] = buf[pos];
                    delete_node(dat, s1);
                    window[s1] = buf[pos + 1];
                    if (s1 < F - 1)
                        window[s1 + N] = buf[pos + 1];
                    c = buf[pos + 1];
                    pos += 2;
                    i++;
                    s = (s1 + 1) & (N - 1);
                    hint = insert_pair(dat, (r + 1) & (N - 1), (r + 2) & (N - 1));
                    r = (r + 2) & (N - 1);
                    continue;
                }
                c = buf[pos++];
                delete_node(dat, s);
                window[s] = static_cast<unsigned char>(c);
                if (s < F - 1)
                    window[s + N] = static_cast<unsigned char>(c);
                s = (s + 1) & (N - 1);
                r = (r + 1) & (N - 1);
                hint = insert_node(dat, r, hint);
            }
        }
        for (; i < last_match_length && pos < size; i++) {
            c = buf[pos++];
            if (pos >= size && !last) {
                dat->state = 2;
                goto suspend;
            }
        resume_main:
            delete_node(dat, s);
            window[s] = static_cast<unsigned char>(c);
            if (s < F - 1)
                window[s + N] = static_cast<unsigned char>(c);
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            hint = insert_node(dat, r, hint);
        }
        while (i++ < last_match_length) {
            delete_node(dat, s);
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            if (--len)
                hint = insert_node(dat, r, hint);
        }
    }

    if (dat->group_length > 1) {
        if (!write_group(file, dat, true)) {
            dat->state = 0;
            return -1;
        }
    }
    dat->state = 0;
    return 0;

suspend:
    dat->loop_index = i;
    dat->pending_byte = c;
    dat->lookahead_length = len;
    dat->r = r;
    dat->s = s;
    dat->last_match_length = last_match_length;
    return 0;
}

namespace {

// Reads the compressed bytes of one lzss_read call. For a normal reading
// stream the bytes in its buffer are taken directly, exactly as pack_getc
// would take them, leaving the last one to pack_getc, which decides about
// the end of the stream; other streams go through pack_getc for each byte.
class ByteSource {
public:
    explicit ByteSource(PACKFILE *file) : file_(file) { load(); }
    ~ByteSource() { store(); }

    int next()
    {
        if (left_ > 0) {
            left_--;
            return *at_++;
        }
        store();
        int c = pack_getc(file_);
        load();
        return c;
    }

    // Bytes that can be taken without reaching the end of the buffer.
    int32_t available() const { return left_; }
    const unsigned char *&cursor() { return at_; }
    void taken(int32_t n) { left_ -= n; }

private:
    void load()
    {
        start_ = at_ = nullptr;
        left_ = 0;
        if (file_->is_normal && !(file_->flags & PACKFILE_WRITING) && file_->buffer_count > 1) {
            start_ = at_ = file_->buffer_position;
            left_ = file_->buffer_count - 1;
        }
    }
    void store()
    {
        const int32_t used = static_cast<int32_t>(at_ - start_);
        if (used > 0) {
            file_->buffer_position += used;
            file_->buffer_count -= used;
            file_->position = static_cast<int32_t>(static_cast<uint32_t>(file_->position) + static_cast<uint32_t>(used));
        }
        start_ = at_;
    }

    PACKFILE *file_;
    const unsigned char *start_ = nullptr;
    const unsigned char *at_ = nullptr;
    int32_t left_ = 0;
};

} // namespace

int lzss_read(PACKFILE *file, LZSS_UNPACK_STATE *dat, int size, unsigned char *buf)
{
    int i = dat->i;
    int j = dat->j;
    int k = dat->k;
    int r = dat->r;
    int c = dat->c;
    unsigned int flags = dat->flags;
    int count = 0;
    unsigned char *window = dat->window;

    if (size <= 0)
        return 0;

    ByteSource in(file);
    if (dat->state == 0) {
        flags = 0;
        r = N - F;
    }
    if (dat->state == 2)
        goto resume_copy;

    for (;;) {
        flags >>= 1;
        if ((flags & 256) == 0 && in.available() >= 17 && size - count > 8 * F) {
            // A whole group whose bytes are at hand and whose output fits:
            // decoded without checks for the end of input or output.
            const unsigned char *&at = in.cursor();
            const unsigned char *group = at;
            unsigned int group_flags = *at++;
            if (old_scramble(file))
                group_flags ^= packfile_next_password_char(file) & 0xFF;
            int items = 8;
            if (group_flags == 0xFF && r + 8 <= N) {
                // Eight literals.
                memcpy(buf + count, at, 8);
                memcpy(window + r, at, 8);
                c = at[7];
                at += 8;
                count += 8;
                r = (r + 8) & (N - 1);
                items = 0;
            }
            for (int item = 0; item < items; item++, group_flags >>= 1) {
                if (group_flags & 1) {
                    c = *at++;
                    window[r] = static_cast<unsigned char>(c);
                    r = (r + 1) & (N - 1);
                    buf[count++] = static_cast<unsigned char>(c);
                } else {
                    i = at[0] | ((at[1] & 0xF0) << 4);
                    j = (at[1] & 0x0F) + THRESHOLD;
                    at += 2;
                    const int len = j + 1;
                    if (i + len <= N && r + len <= N && (r >= i + len || i >= r + len)) {
                        // Source and destination apart: no byte depends on
                        // one copied in this match.
                        memcpy(buf + count, window + i, static_cast<size_t>(len));
                        memcpy(window + r, window + i, static_cast<size_t>(len));
                        c = window[r + len - 1];
                        count += len;
                        r = (r + len) & (N - 1);
                        k = len;
                        continue;
                    }
                    for (k = 0; k <= j; k++) {
                        c = window[(i + k) & (N - 1)];
                        window[r] = static_cast<unsigned char>(c);
                        r = (r + 1) & (N - 1);
                        buf[count++] = static_cast<unsigned char>(c);
                    }
                }
            }
            in.taken(static_cast<int32_t>(at - group));
            flags = 0;
            continue;
        }
        if ((flags & 256) == 0) {
            if ((c = in.next()) == EOF)
                break;
            if (old_scramble(file))
                c ^= packfile_next_password_char(file) & 0xFF;
            flags = static_cast<unsigned int>(c) | 0xFF00;
        }
        if (flags & 1) {
            if ((c = in.next()) == EOF)
                break;
            window[r] = static_cast<unsigned char>(c);
            r = (r + 1) & (N - 1);
            buf[count++] = static_cast<unsigned char>(c);
            if (count >= size) {
                dat->state = 1;
                goto suspend;
            }
        } else {
            if ((i = in.next()) == EOF)
                break;
            if ((j = in.next()) == EOF)
                break;
            i |= (j & 0xF0) << 4;
            j = (j & 0x0F) + THRESHOLD;
            for (k = 0; k <= j; k++) {
                c = window[(i + k) & (N - 1)];
                window[r] = static_cast<unsigned char>(c);
                r = (r + 1) & (N - 1);
                buf[count++] = static_cast<unsigned char>(c);
                if (count >= size) {
                    dat->state = 2;
                    goto suspend;
                }
            resume_copy:;
            }
        }
    }

    dat->state = 0;
suspend:
    dat->i = i;
    dat->j = j;
    dat->k = k;
    dat->r = r;
    dat->c = c;
    dat->flags = flags;
    return count;
}
