#pragma once

#include <string>
#include <string_view>

// A Range header's value in the form the HTTP library reads: "bytes=" and the
// ranges merged where they overlap or touch (an open end and the largest suffix
// kept as such), at most kMaxPassedRanges of them. Returns "" for a value to
// ignore: another unit, a malformed set, or one that stays that scattered after
// merging. Each byte is looked at once, so no value can cost more than its length.
std::string canonical_range(std::string_view value);

constexpr size_t kMaxPassedRanges = 64;
