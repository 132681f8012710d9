/*
 * Rewrites a Range header's value into a short, sorted form. canonical_range() reads the set from
 * left to right, collecting spans and the largest suffix, then sorts and merges the spans and
 * prints them. One malformed part makes it drop the whole value. For example, "bytes=5-9,0-4,20-"
 * becomes "bytes=0-9,20-".
 */
#include "range_header.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

// More digits than this cannot be a byte offset (and the library reads them as a long long).
constexpr size_t kMaxDigits = 18;
// Being the largest value, it wins in std::max when spans are merged.
constexpr uint64_t kOpen = UINT64_MAX;  // "first-": up to the end

struct Span {
    uint64_t first;
    uint64_t last;  // inclusive, or kOpen
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads digits at `at`; nothing when there are none or too many.
std::optional<uint64_t> number(std::string_view text, size_t& at) {
    const size_t start = at;
    uint64_t value = 0;
    while (at < text.size() && is_digit(text[at])) {
        // A nineteenth digit ends the reading. Eighteen stay below 10^18, so neither value nor the
        // "+ 1" in the merge can overflow.
        if (at - start == kMaxDigits) return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(text[at] - '0');
        ++at;
    }
    if (at == start) return std::nullopt;
    return value;
}

void skip_blanks(std::string_view text, size_t& at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
}

}  // namespace

std::string canonical_range(std::string_view value) {
    constexpr std::string_view kUnit = "bytes=";
    if (value.substr(0, kUnit.size()) != kUnit) return "";
    std::vector<Span> spans;
    std::optional<uint64_t> suffix;  // the largest "-N"
    size_t at = kUnit.size();
    for (;;) {
        skip_blanks(value, at);
        std::optional<uint64_t> first, last;
        if (at < value.size() && is_digit(value[at])) {
            first = number(value, at);
            if (!first) return "";
        }
        if (at >= value.size() || value[at] != '-') return "";
        ++at;
        if (at < value.size() && is_digit(value[at])) {
            last = number(value, at);
            if (!last) return "";
        }
        if (first && last && *first > *last) return "";
        if (first) {
            spans.push_back({*first, last ? *last : kOpen});
        } else if (last) {
            // A longer suffix contains the shorter ones: "-5,-20" asks for no more than "-20".
            suffix = std::max(suffix.value_or(0), *last);
        } else {
            return "";  // "-" alone is no range at all
        }
        skip_blanks(value, at);
        if (at == value.size()) break;
        if (value[at] != ',') return "";
        ++at;
    }

    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.first < b.first; });
    std::vector<Span> merged;
    for (const Span& span : spans) {
        // kOpen is tested first because adding 1 to it would wrap to 0. The "+ 1" joins spans that
        // merely touch: after 0-4, a span from 5 continues it.
        if (!merged.empty() && (merged.back().last == kOpen || span.first <= merged.back().last + 1)) {
            merged.back().last = std::max(merged.back().last, span.last);
        } else {
            merged.push_back(span);
        }
    }
    // The suffix counts as a range of its own: without the file's length it cannot be compared
    // with the spans.
    if (merged.size() + (suffix ? 1 : 0) > kMaxPassedRanges) return "";

    std::string out(kUnit);
    for (const Span& span : merged) {
        if (out.size() > kUnit.size()) out += ',';
        out += std::to_string(span.first) + "-";
        if (span.last != kOpen) out += std::to_string(span.last);
    }
    if (suffix) {
        if (out.size() > kUnit.size()) out += ',';
        out += "-" + std::to_string(*suffix);
    }
    return out;
}
