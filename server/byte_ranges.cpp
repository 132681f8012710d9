/*
 * Decides which bytes go on the wire for the ranges asked of a body and builds a reader for them.
 * plan_body first has the ranges sorted, clamped and merged, then settles on the whole body, a
 * single slice, a multipart body or no plan at all. In every plan the source takes wire offsets
 * and maps them to body offsets itself, so its caller need not know which form was chosen.
 * Planning needs only the length and reads nothing from the underlying source.
 */
#include "byte_ranges.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr size_t kMaxRanges = 8;
constexpr const char* kBoundary = "velunora-byteranges-7f3a";

struct Span {
    size_t first;
    size_t last;  // inclusive
};

std::vector<Span> merged(const std::vector<std::pair<ssize_t, ssize_t>>& asked, size_t length) {
    std::vector<Span> spans;
    // An empty body has no byte to address, and `length - 1` below would wrap around.
    if (length == 0) return spans;
    for (auto [first, last] : asked) {
        if (first < 0) {  // the last `last` bytes
            if (last <= 0) continue;
            // With a length of 200, asking for the last 50 bytes gives 150 to 199, and asking for
            // the last 500 gives the whole body, 0 to 199.
            spans.push_back({length - std::min(static_cast<size_t>(last), length), length - 1});
            continue;
        }
        if (static_cast<size_t>(first) >= length) continue;
        // An open end or one past the body becomes the last byte: from 100 with no end, in 200
        // bytes, gives 100 to 199.
        const size_t end = (last < 0 || static_cast<size_t>(last) >= length) ? length - 1 : static_cast<size_t>(last);
        if (end < static_cast<size_t>(first)) continue;
        spans.push_back({static_cast<size_t>(first), end});
    }
    // Once sorted by start, a span can only touch the latest one in `out`, so a single pass merges
    // them all.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.first < b.first; });
    std::vector<Span> out;
    for (const Span& span : spans) {
        // The + 1 also joins neighbours: 0-99 and 100-199 become 0-199. The larger end is kept
        // because the later span may lie wholly inside the earlier one.
        if (!out.empty() && span.first <= out.back().last + 1) {
            out.back().last = std::max(out.back().last, span.last);
        } else {
            out.push_back(span);
        }
    }
    return out;
}

std::string range_text(const Span& span, size_t length) {
    return "bytes " + std::to_string(span.first) + "-" + std::to_string(span.last) + "/" + std::to_string(length);
}

// A multipart body: literal part headers between pieces of the underlying body.
struct Piece {
    std::string literal;  // when empty, `size` bytes of the body from `from`
    size_t from = 0;
    size_t size = 0;
};

}  // namespace

std::optional<BodyPlan> plan_body(const std::vector<std::pair<ssize_t, ssize_t>>& asked, size_t length,
                                  const std::string& content_type, ByteSource source) {
    BodyPlan plan;
    plan.content_type = content_type;
    if (asked.empty()) {
        plan.length = length;
        plan.source = std::move(source);
        return plan;
    }
    const std::vector<Span> spans = merged(asked, length);
    if (spans.empty()) return std::nullopt;
    // Counted after merging, so many overlapping ranges that shrink to a few are still served as
    // ranges.
    if (spans.size() > kMaxRanges) {
        plan.length = length;
        plan.source = std::move(source);
        return plan;
    }
    plan.status = 206;
    if (spans.size() == 1) {
        const Span span = spans.front();
        plan.length = span.last - span.first + 1;
        plan.content_range = range_text(span, length);
        // Shifts wire offsets to body offsets: for the range 100-199, wire offset 10 reads body
        // byte 110.
        plan.source = [source = std::move(source), start = span.first](size_t offset, char* out, size_t count) {
            return source(start + offset, out, count);
        };
        return plan;
    }

    // Shared ownership keeps the pieces alive as long as the reader, and copies of the reader use
    // the same list.
    auto pieces = std::make_shared<std::vector<Piece>>();
    for (size_t i = 0; i < spans.size(); ++i) {
        Piece head;
        // The line break before each later boundary ends the data of the part before it; the first
        // boundary has none to end.
        head.literal = std::string(i == 0 ? "" : "\r\n") + "--" + kBoundary + "\r\nContent-Type: " + content_type +
                       "\r\nContent-Range: " + range_text(spans[i], length) + "\r\n\r\n";
        // Literals record their size too, so the length sum and the reader treat both kinds of
        // piece alike.
        head.size = head.literal.size();
        pieces->push_back(std::move(head));
        pieces->push_back(Piece{"", spans[i].first, spans[i].last - spans[i].first + 1});
    }
    Piece tail;
    tail.literal = std::string("\r\n--") + kBoundary + "--\r\n";
    tail.size = tail.literal.size();
    pieces->push_back(std::move(tail));
    for (const Piece& piece : *pieces) plan.length += piece.size;
    plan.content_type = std::string("multipart/byteranges; boundary=") + kBoundary;
    plan.source = [pieces, source = std::move(source)](size_t offset, char* out, size_t count) {
        size_t at = 0;  // wire offset where the current piece starts
        for (const Piece& piece : *pieces) {
            if (count == 0) break;
            if (offset >= at + piece.size) {
                at += piece.size;
                continue;
            }
            // A read may start inside a piece and run over several. With pieces of 80 and 100
            // bytes, a read of 120 at offset 90 starts 10 bytes into the second, takes 90 there
            // and the remaining 30 from what follows.
            const size_t within = offset - at;
            const size_t n = std::min(count, piece.size - within);
            if (piece.literal.empty()) {
                if (!source(piece.from + within, out, n)) return false;
            } else {
                std::memcpy(out, piece.literal.data() + within, n);
            }
            out += n;
            offset += n;
            count -= n;
            at += piece.size;
        }
        // Bytes still wanted after the last piece mean the read went past the end, which counts as
        // a failure.
        return count == 0;
    };
    return plan;
}

bool honours_ranges(const std::string& method, const std::string& path) {
    if (method != "GET") return false;
    for (const char* prefix : {"/media/", "/test/media/", "/test/big"}) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (path.rfind(prefix, 0) == 0) return true;
    }
    return false;
}
