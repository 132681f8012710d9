#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Reads the records of an SQLite file page by page, without its b-tree: every
// table leaf page (type 0x0D) anywhere in the file gives its cells, with their
// overflow chains. What a damaged root, schema page or header hides from
// SQLite itself is still found this way, as long as the leaves are whole. A
// cell that does not add up exactly (pointers, lengths, record header, chain)
// is left out, so random bytes give nothing.
class TableLeafScanner {
public:
    struct Field {
        enum class Kind { Null, Integer, Real, Text, Blob };
        Kind kind = Kind::Null;
        std::int64_t integer = 0;
        std::string bytes;  // a text's or a blob's
    };
    using Record = std::vector<Field>;
    using Visitor = std::function<void(std::int64_t rowid, const Record& record)>;

    // Calls `visit` for every record found in `file`; false when the file
    // cannot be read. With a header too damaged to tell the page size, each
    // possible size is tried and the one that finds most records is taken.
    static bool scan(const std::string& file, const Visitor& visit);

private:
    struct Layout {
        std::size_t page_size;
        std::size_t usable;
    };
    static std::vector<std::pair<std::int64_t, Record>> scan_pages(const std::string& bytes, Layout layout);
};

}  // namespace platform
