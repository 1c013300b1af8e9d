#include "ledger/journal/StoredLines.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace nv {

namespace {

// A line is its fields in a row, 差引残高 first so that a line whose balance
// alone changed is found by the bytes after it; each field a kind byte, then
// a whole number in 7-bit groups (its sign folded in), a real's 8 bytes, or
// a text's length and bytes.
enum Kind : char { kNull = 0, kWhole = 1, kReal = 2, kText = 3 };

// The most bytes a line takes beside its texts: 12 fields of a kind byte
// and at most 10 bytes each, and a length of at most 10 for each text.
constexpr size_t kFixedBound = 12 * 11 + 2 * 10;

char* PutVarint(char* p, uint64_t v)
{
    while (v >= 0x80) {
        *p++ = static_cast<char>(v | 0x80);
        v >>= 7;
    }
    *p++ = static_cast<char>(v);
    return p;
}

const char* GetVarint(const char* p, uint64_t& v)
{
    v = 0;
    for (int shift = 0;; shift += 7) {
        const auto b = static_cast<unsigned char>(*p++);
        v |= uint64_t(b & 0x7f) << shift;
        if (!(b & 0x80)) return p;
    }
}

char* Put(char* p, int64_t v)
{
    *p++ = kWhole;
    return PutVarint(p, (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
}

char* Put(char* p, const std::optional<int64_t>& v)
{
    if (!v) {
        *p++ = kNull;
        return p;
    }
    return Put(p, *v);
}

char* Put(char* p, const std::optional<double>& v)
{
    if (!v) {
        *p++ = kNull;
        return p;
    }
    *p++ = kReal;
    // -0 is 0, as the lines compare.
    const double d = *v == 0 ? 0.0 : *v;
    std::memcpy(p, &d, sizeof d);
    return p + sizeof d;
}

char* Put(char* p, const std::optional<std::string>& v)
{
    if (!v) {
        *p++ = kNull;
        return p;
    }
    *p++ = kText;
    p = PutVarint(p, v->size());
    std::memcpy(p, v->data(), v->size());
    return p + v->size();
}

// The fields of a line in the order they are packed, the row id aside.
template <class Line, class F>
void EachField(Line& l, F&& f)
{
    f(l.Balance);
    f(l.PartyNo);
    f(l.DataNo);
    f(l.Year);
    f(l.Month);
    f(l.Day);
    f(l.Item);
    f(l.Quantity);
    f(l.UnitPrice);
    f(l.Amount);
    f(l.Settlement);
    f(l.DebitCredit);
}

// Appends the line's bytes to out; how many.
size_t PackInto(std::string& out, const JournalLine& l)
{
    const size_t at = out.size();
    out.resize(at + kFixedBound + (l.Item ? l.Item->size() : 0) + (l.DebitCredit ? l.DebitCredit->size() : 0));
    char* const start = out.data() + at;
    char* p = start;
    EachField(l, [&p](const auto& field) { p = Put(p, field); });
    const auto size = static_cast<size_t>(p - start);
    out.resize(at + size);
    return size;
}

// The bytes of the first field, the balance.
size_t BalanceBytes(const char* p)
{
    uint64_t v = 0;
    switch (*p) {
    case kWhole: return static_cast<size_t>(GetVarint(p + 1, v) - p);
    default: return 1;
    }
}

class Reader {
public:
    explicit Reader(const char* p) : p_(p) {}
    void Get(std::optional<int64_t>& v)
    {
        if (*p_++ != kWhole) return v.reset();
        uint64_t u = 0;
        p_ = GetVarint(p_, u);
        v = static_cast<int64_t>((u >> 1) ^ (~(u & 1) + 1));
    }
    void Get(int64_t& v)
    {
        std::optional<int64_t> whole;
        Get(whole);
        v = whole.value_or(0);
    }
    void Get(std::optional<double>& v)
    {
        if (*p_++ != kReal) return v.reset();
        double d = 0;
        std::memcpy(&d, p_, sizeof d);
        p_ += sizeof d;
        v = d;
    }
    void Get(std::optional<std::string>& v)
    {
        if (*p_++ != kText) return v.reset();
        uint64_t n = 0;
        p_ = GetVarint(p_, n);
        v.emplace(p_, static_cast<size_t>(n));
        p_ += n;
    }

private:
    const char* p_;
};

} // namespace

void StoredLines::clear()
{
    index_.clear();
    bytes_.clear();
    unused_ = 0;
}

StoredLines::Entry StoredLines::Pack(const JournalLine& line)
{
    const size_t offset = bytes_.size();
    const size_t size = PackInto(bytes_, line);
    // Offsets are 32 bits: four gigabytes of lines are far past what one
    // party's year can hold.
    if (bytes_.size() > std::numeric_limits<uint32_t>::max()) {
        bytes_.resize(offset);
        throw JournalError("行が多すぎて保持できません");
    }
    return {line.RowId, static_cast<uint32_t>(offset), static_cast<uint32_t>(size)};
}

void StoredLines::SortIndex()
{
    auto byRow = [](const Entry& a, const Entry& b) { return a.rowId < b.rowId; };
    // Lines are mostly read and added in the order of their rows.
    if (!std::is_sorted(index_.begin(), index_.end(), byRow)) std::sort(index_.begin(), index_.end(), byRow);
}

void StoredLines::Assign(std::span<const JournalLine> lines)
{
    clear();
    index_.reserve(lines.size());
    bytes_.reserve(lines.size() * 40);
    for (const JournalLine& l : lines) index_.push_back(Pack(l));
    SortIndex();
}

template <class Index>
auto StoredLines::Find(Index& index, int64_t rowId) -> decltype(index.data())
{
    auto it = std::lower_bound(index.begin(), index.end(), rowId, [](const Entry& e, int64_t id) { return e.rowId < id; });
    return it != index.end() && it->rowId == rowId ? &*it : nullptr;
}

std::optional<StoredLines::Difference> StoredLines::Compare(const JournalLine& line) const
{
    // A save compares the lines in journal order, which is mostly the order
    // of their rows: the entry after the last one found is looked at first.
    const Entry* e = next_ < index_.size() && index_[next_].rowId == line.RowId ? &index_[next_]
                                                                                 : Find(index_, line.RowId);
    if (!e) return std::nullopt;
    next_ = static_cast<size_t>(e - index_.data()) + 1;
    // One line's bytes, kept between calls: a save compares every line.
    thread_local std::string now;
    now.clear();
    const size_t size = PackInto(now, line);
    const char* was = bytes_.data() + e->offset;
    if (size == e->size && std::memcmp(now.data(), was, size) == 0) return Difference::None;
    const size_t nowBalance = BalanceBytes(now.data()), wasBalance = BalanceBytes(was);
    if (size - nowBalance == e->size - wasBalance &&
        std::memcmp(now.data() + nowBalance, was + wasBalance, size - nowBalance) == 0)
        return Difference::BalanceOnly;
    return Difference::More;
}

std::optional<JournalLine> StoredLines::Line(int64_t rowId) const
{
    const Entry* e = Find(index_, rowId);
    if (!e) return std::nullopt;
    JournalLine l;
    l.RowId = rowId;
    Reader r(bytes_.data() + e->offset);
    EachField(l, [&r](auto& field) { r.Get(field); });
    return l;
}

bool StoredLines::operator==(const StoredLines& other) const
{
    // A line packs to one set of bytes, so equal bytes are equal values.
    return std::equal(index_.begin(), index_.end(), other.index_.begin(), other.index_.end(),
                      [&](const Entry& a, const Entry& b) {
                          return a.rowId == b.rowId && a.size == b.size &&
                                 std::memcmp(bytes_.data() + a.offset, other.bytes_.data() + b.offset, a.size) == 0;
                      });
}

void StoredLines::Apply(std::span<const int64_t> deleted, std::span<const JournalLine* const> written)
{
    std::vector<Entry> added;
    for (const JournalLine* l : written) {
        const Entry packed = Pack(*l);
        if (Entry* e = Find(index_, l->RowId)) {
            unused_ += e->size;
            *e = packed;
        } else {
            added.push_back(packed);
        }
    }
    if (!deleted.empty()) {
        std::vector<int64_t> gone(deleted.begin(), deleted.end());
        std::sort(gone.begin(), gone.end());
        std::erase_if(index_, [&](const Entry& e) {
            const bool isGone = std::binary_search(gone.begin(), gone.end(), e.rowId);
            if (isGone) unused_ += e.size;
            return isGone;
        });
    }
    if (!added.empty()) {
        index_.insert(index_.end(), added.begin(), added.end());
        SortIndex();
    }
    // Lines saved again and again leave their old bytes behind; once those
    // are most of the store it is packed afresh.
    if (unused_ > bytes_.size() / 2) {
        std::string packed;
        packed.reserve(bytes_.size() - unused_);
        for (Entry& e : index_) {
            const auto offset = static_cast<uint32_t>(packed.size());
            packed.append(bytes_, e.offset, e.size);
            e.offset = offset;
        }
        bytes_ = std::move(packed);
        unused_ = 0;
    }
}

} // namespace nv
