/*
 * Recovers table rows from the raw bytes of an SQLite file without asking SQLite to open it. scan
 * loads the file into memory, takes the page layout from the header or else tries several, and
 * gives the visitor the rows of the layout that yielded most. For each layout, scan_pages finds
 * leaf pages, rejoins each cell's payload with its overflow pages and has decode split it into
 * fields. Nothing here knows which table a row belongs to, so the visitor has to recognise its own
 * rows by their shape.
 */
#include "platform/desktop/stores/table_leaf_scanner.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>

namespace platform {
namespace {

constexpr std::size_t kFileHeader = 100;  // page 1's b-tree header comes after it
constexpr unsigned char kTableLeaf = 0x0D;
constexpr std::size_t kMinPage = 512, kMaxPage = 65536;

// Big-endian, so bytes 0x10 0x00 give 4096. The caller checks that n bytes are there, and n above
// 4 would lose the high ones.
std::uint32_t be(const unsigned char* p, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// SQLite's varint: up to nine bytes, seven bits each, all eight in the ninth.
// `at` moves past it; nothing when it runs past `end`.
std::optional<std::uint64_t> varint(const unsigned char* base, std::size_t& at, std::size_t end) {
    std::uint64_t v = 0;
    // The top bit means another byte follows: 0x81 0x00 gives (1 << 7) | 0 = 128.
    for (int i = 0; i < 9; ++i) {
        if (at >= end) return std::nullopt;
        const unsigned char b = base[at++];
        if (i == 8) return (v << 8) | b;
        v = (v << 7) | (b & 0x7f);
        if (!(b & 0x80)) return v;
    }
    return v;
}

// Decodes one record (header of serial types, then their bodies); nothing
// unless the bodies fill the payload exactly.
std::optional<TableLeafScanner::Record> decode(const std::string& payload) {
    using Kind = TableLeafScanner::Field::Kind;
    const auto* p = reinterpret_cast<const unsigned char*>(payload.data());
    std::size_t at = 0;
    const auto header = varint(p, at, payload.size());
    // The header length counts its own varint, so it cannot be below `at`. Its upper bound also
    // keeps `payload.size() - body` from wrapping below.
    if (!header || *header < at || *header > payload.size()) return std::nullopt;
    std::vector<std::uint64_t> types;
    while (at < *header) {
        const auto t = varint(p, at, *header);
        if (!t) return std::nullopt;
        types.push_back(*t);
    }
    TableLeafScanner::Record record;
    std::size_t body = *header;
    for (std::uint64_t t : types) {
        static constexpr std::size_t kIntSize[] = {0, 1, 2, 3, 4, 6, 8};
        TableLeafScanner::Field f;
        std::size_t size = 0;
        if (t == 0) {
        } else if (t <= 6) {
            f.kind = Kind::Integer;
            size = kIntSize[t];
        } else if (t == 7) {
            f.kind = Kind::Real;
            size = 8;
        } else if (t == 8 || t == 9) {
            f.kind = Kind::Integer;
            f.integer = std::int64_t(t - 8);
        } else if (t >= 12) {
            // Odd is text, even is blob: 23 is a text of (23 - 12 - 1) / 2 = 5 bytes, 22 a blob of
            // 5.
            f.kind = t % 2 ? Kind::Text : Kind::Blob;
            size = std::size_t((t - 12 - t % 2) / 2);
        } else {
            return std::nullopt;  // 10 and 11 are never written
        }
        // Compared with what is left, since body + size could wrap for a huge type.
        if (size > payload.size() - body) return std::nullopt;
        if (f.kind == Kind::Integer && size > 0) {
            std::uint64_t v = p[body] & 0x80 ? ~std::uint64_t(0) : 0;  // sign-extended
            for (std::size_t i = 0; i < size; ++i) v = (v << 8) | p[body + i];
            f.integer = std::int64_t(v);
        } else if (f.kind == Kind::Text || f.kind == Kind::Blob) {
            f.bytes.assign(payload, body, size);
        }
        body += size;
        record.push_back(std::move(f));
    }
    if (body != payload.size()) return std::nullopt;
    return record;
}

}  // namespace

std::vector<std::pair<std::int64_t, TableLeafScanner::Record>> TableLeafScanner::scan_pages(const std::string& bytes,
                                                                                              Layout layout) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t pages = bytes.size() / layout.page_size;  // a page cut short is left out
    const std::size_t usable = layout.usable;
    // How much of a payload stays in its cell; the rest goes to overflow pages.
    const std::size_t max_local = usable - 35;
    // With 4096 usable bytes, max_local is 4061 and min_local is 4084 * 32 / 255 - 23 = 489. scan
    // passes no usable size below 480, so neither subtraction wraps.
    const std::size_t min_local = (usable - 12) * 32 / 255 - 23;

    std::vector<std::pair<std::int64_t, Record>> found;
    for (std::size_t page = 1; page <= pages; ++page) {
        const unsigned char* base = data + (page - 1) * layout.page_size;
        const std::size_t head = page == 1 ? kFileHeader : 0;
        if (base[head] != kTableLeaf) continue;
        const std::size_t cells = be(base + head + 3, 2);
        const std::size_t pointers = head + 8;
        if (pointers + 2 * cells > usable) continue;
        for (std::size_t c = 0; c < cells; ++c) {
            // Cell offsets count from the start of the page, on page 1 too, and must land past the
            // pointer array.
            std::size_t at = be(base + pointers + 2 * c, 2);
            if (at < pointers + 2 * cells || at >= usable) continue;
            const auto length = varint(base, at, usable);
            const auto rowid = varint(base, at, usable);
            // A payload cannot be longer than the file holding it; this also bounds the memory a
            // damaged length can claim.
            if (!length || !rowid || *length > bytes.size()) continue;
            std::size_t local = *length;
            if (local > max_local) {
                // The remainder stays local if it fits, so overflow pages are filled: with 4096
                // usable, 5000 bytes keep 489 + 4511 % 4092 = 908 and spill 4092. For 4500 the sum
                // is 4500, above 4061, so only 489 stay.
                local = min_local + (*length - min_local) % (usable - 4);
                if (local > max_local) local = min_local;
            }
            const bool spills = local < *length;
            if (at + local + (spills ? 4 : 0) > usable) continue;
            std::string payload(reinterpret_cast<const char*>(base + at), local);
            if (spills) {
                // Each overflow page: the next one's number, then its share of the payload.
                std::uint32_t next = be(base + at + local, 4);
                // Pages already visited, so a damaged chain that loops ends instead of repeating.
                std::set<std::uint32_t> seen;
                while (payload.size() < *length && next >= 1 && next <= pages && seen.insert(next).second) {
                    const unsigned char* o = data + (next - 1) * layout.page_size;
                    const std::size_t take = std::min<std::size_t>(usable - 4, *length - payload.size());
                    payload.append(reinterpret_cast<const char*>(o + 4), take);
                    next = be(o, 4);
                }
                if (payload.size() < *length) continue;
            }
            if (auto record = decode(payload)) found.emplace_back(std::int64_t(*rowid), std::move(*record));
        }
    }
    return found;
}

bool TableLeafScanner::scan(const std::string& file, const Visitor& visit) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    if (in.bad()) return false;

    std::vector<Layout> layouts;
    const auto* h = reinterpret_cast<const unsigned char*>(bytes.data());
    // The 16 bytes compared include the literal's closing zero.
    if (bytes.size() >= kFileHeader && std::memcmp(h, "SQLite format 3", 16) == 0) {
        std::size_t size = be(h + 16, 2);
        // 65536 does not fit in two bytes, so the format stores it as 1.
        if (size == 1) size = kMaxPage;
        const std::size_t reserved = h[20];
        if (size >= kMinPage && size <= kMaxPage && (size & (size - 1)) == 0 && size - reserved >= 480)
            layouts.push_back({size, size - reserved});
    }
    if (layouts.empty())
        for (std::size_t size = kMinPage; size <= kMaxPage; size *= 2) layouts.push_back({size, size});

    std::vector<std::pair<std::int64_t, Record>> best;
    for (const Layout& layout : layouts) {
        auto found = scan_pages(bytes, layout);
        // A tie keeps the smaller page size, tried first.
        if (found.size() > best.size()) best = std::move(found);
    }
    // Rows come in page order, not rowid order, and stale copies may repeat one; the visitor
    // settles duplicates.
    for (const auto& [rowid, record] : best) visit(rowid, record);
    return true;
}

}  // namespace platform
