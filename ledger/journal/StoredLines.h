#pragma once
// What a journal save compares its lines with: each stored line as it was
// loaded or last saved, by row id. A journal of 100,000 lines keeps them in a
// few megabytes, packed, rather than as a second list of full lines.
#include "ledger/journal/JournalLine.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace nv {

class StoredLines {
public:
    enum class Difference {
        None,          // as stored
        BalanceOnly,   // only 差引残高 differs
        More,
    };

    // The stored lines are these (each with its row id), and only these.
    void Assign(std::span<const JournalLine> lines);
    void clear();
    size_t size() const { return index_.size(); }

    // How a line differs from its stored row; nothing when no row of its id
    // is stored.
    std::optional<Difference> Compare(const JournalLine& line) const;
    // The stored line of a row id.
    std::optional<JournalLine> Line(int64_t rowId) const;
    // After a save: the rows it deleted, and the lines it wrote (changed or
    // new, each with its row id).
    void Apply(std::span<const int64_t> deleted, std::span<const JournalLine* const> written);

    // The same rows, each with the same values.
    bool operator==(const StoredLines& other) const;

    template <class F>
    void ForEachRowId(F&& f) const
    {
        for (const Entry& e : index_) f(e.rowId);
    }

private:
    struct Entry {
        int64_t rowId;
        uint32_t offset;
        uint32_t size;
    };
    // The entry of a row id in index_, const or not.
    template <class Index>
    static auto Find(Index& index, int64_t rowId) -> decltype(index.data());
    // Appends the line's bytes to bytes_; its entry.
    Entry Pack(const JournalLine& line);
    void SortIndex();

    std::vector<Entry> index_;   // by row id
    std::string bytes_;
    size_t unused_ = 0;          // bytes_ no entry points at
    mutable size_t next_ = 0;    // the entry after the one Compare found last
};

} // namespace nv
