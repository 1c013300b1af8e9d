/*
 * Reads and writes the form index, the page index and the page record, which share one shape:
 * magic, version, count, entries of three 32-bit values, then a length. Load checks the magic
 * first, believes a count only if its entries fit in the bytes left, and for versions above 1
 * skips what lies past the record's formula length. The page index answers a page in constant
 * time: while entries are pages 1 to n in order, the page number is the position; otherwise
 * m_positions maps each number to its entry, built by Load or by Add.
 */
#include "engine/store/TvDocIndex.h"

#include "engine/core/AppException.h"
#include "engine/store/TvDocHeader.h"

#include <numeric>

namespace nv {

namespace {

constexpr uint64_t kEntrySize = 12;

// A count is believed only when its entries fit in what the file holds.
void CheckCount(StoreReader& r, uint32_t count)
{
    // The product is taken in 64 bits, so a count of 0x20000000 gives 6 GiB rather than wrapping
    // to 2 GiB and passing the check.
    if (uint64_t{count} * kEntrySize > r.Remaining()) r.Skip(uint64_t{count} * kEntrySize);
}

// The form and the page index share one record shape: magic, version,
// count, entries of three 32-bit values, then the record length.
template <class Index, class WriteEntry>
void StoreIndex(const Index& index, StoreWriter& w, WriteEntry writeEntry)
{
    w.U32(Index::kMagic);
    w.U32(Index::kVersion);
    w.U32(index.m_nCount);
    for (const auto& e : index.m_entries) writeEntry(e);
    // This writes the formula's value, not the number of bytes just written.
    w.U32(index.GetRecordLength());
}

template <class Index, class ReadEntry>
void LoadIndex(Index& index, StoreReader& r, ReadEntry readEntry)
{
    if (r.U32() != Index::kMagic) ThrowAppException(IDS_DOC_BAD_FORMAT);
    index.m_nVersion = r.U32();
    const uint32_t count = r.U32();
    CheckCount(r, count);
    // The old entries are cleared so that loading into a used index replaces them instead of
    // adding to them.
    index.m_entries.clear();
    index.m_entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) index.m_entries.push_back(readEntry());
    index.m_nCount = count;
    // Version 1 records end without a stored length; later ones give it, and it is compared with
    // the formula's length.
    if (index.m_nVersion > 1) SkipRecordRest(r, r.U32(), index.GetRecordLength());
}

} // namespace

const TvFormIndexEntry* TvFormIndex::Find(int32_t formId) const
{
    // This is a linear scan; if a form id appears twice, the first entry wins.
    for (const auto& e : m_entries)
        if (e.m_nFormId == formId) return &e;
    return nullptr;
}

void TvFormIndex::Store(StoreWriter& w) const
{
    StoreIndex(*this, w, [&w](const TvFormIndexEntry& e) {
        w.U32(e.m_nOffset);
        w.I32(e.m_nFormId);
        w.U32(e.m_nLength);
    });
}

void TvFormIndex::Load(StoreReader& r)
{
    LoadIndex(*this, r, [&r] {
        TvFormIndexEntry e;
        e.m_nOffset = r.U32();
        e.m_nFormId = r.I32();
        e.m_nLength = r.U32();
        return e;
    });
}

void TvPageIndex::Add(const TvPageIndexEntry& e)
{
    // The first entry that is not the next page in order turns the pages so far into a table. For
    // example, after pages 1 and 2, adding 5 makes positions [0,1], and page 5 is found later only
    // by the scan.
    if (m_bInOrder && (e.m_nPageNo < 1 || static_cast<uint64_t>(e.m_nPageNo) != m_entries.size() + 1))
        LeaveOrder();
    // Once out of order, an entry gets a slot only if it extends the table by one. After pages 1,
    // 2 and 5, adding 3 gives positions [0,1,3].
    if (!m_bInOrder && e.m_nPageNo >= 1 && static_cast<uint64_t>(e.m_nPageNo) == m_positions.size() + 1)
        m_positions.push_back(static_cast<uint32_t>(m_entries.size()));
    m_entries.push_back(e);
    ++m_nCount;
}

void TvPageIndex::LeaveOrder()
{
    // The entries so far are pages 1 to their count, each at its number - 1.
    m_positions.resize(m_entries.size());
    std::iota(m_positions.begin(), m_positions.end(), 0u);
    m_bInOrder = false;
}

const TvPageIndexEntry* TvPageIndex::Find(int32_t pageNo) const
{
    const size_t known = m_bInOrder ? m_entries.size() : m_positions.size();
    if (pageNo >= 1 && static_cast<uint64_t>(pageNo) <= known) {
        const uint32_t at = m_bInOrder ? static_cast<uint32_t>(pageNo - 1) : m_positions[pageNo - 1];
        ++m_nProbes;
        // The entry's own number confirms the slot; on a mismatch the lookup falls back to the
        // scan below.
        if (at < m_entries.size() && m_entries[at].m_nPageNo == pageNo) return &m_entries[at];
    }
    // Entries added by hand out of order.
    for (const auto& e : m_entries) {
        ++m_nProbes;
        if (e.m_nPageNo == pageNo) return &e;
    }
    return nullptr;
}

void TvPageIndex::Store(StoreWriter& w) const
{
    StoreIndex(*this, w, [&w](const TvPageIndexEntry& e) {
        w.U32(e.m_nOffset);
        w.I32(e.m_nPageNo);
        w.I32(e.m_nFormId);
    });
}

void TvPageIndex::Load(StoreReader& r)
{
    LoadIndex(*this, r, [&r] {
        TvPageIndexEntry e;
        e.m_nOffset = r.U32();
        e.m_nPageNo = r.I32();
        e.m_nFormId = r.I32();
        return e;
    });
    // Every page once: a number missing or twice would make pages unreachable
    // or one page stand for two. Pages stored in order are that already.
    m_positions.clear();
    m_bInOrder = true;
    // The loop stops at the first entry whose number is not its position plus 1.
    for (size_t i = 0; i < m_entries.size() && m_bInOrder; ++i)
        m_bInOrder = static_cast<uint64_t>(m_entries[i].m_nPageNo) == i + 1;
    if (m_bInOrder) return;
    constexpr uint32_t kNone = 0xFFFFFFFFu;
    m_positions.assign(m_entries.size(), kNone);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const int32_t pageNo = m_entries[i].m_nPageNo;
        // Take three entries numbered 2, 3, 3: the second 3 finds its slot taken and throws. A 4
        // would throw for being out of range.
        if (pageNo < 1 || static_cast<uint64_t>(pageNo) > m_entries.size() || m_positions[pageNo - 1] != kNone)
            ThrowAppException(IDS_DOC_BAD_DATA);
        m_positions[pageNo - 1] = static_cast<uint32_t>(i);
    }
}

void TvPageRecord::Store(StoreWriter& w) const
{
    w.U32(kMagic);
    w.U32(kVersion);
    w.I32(m_nFormId);
    w.U32(m_nCount);
    for (const auto& e : m_entries) {
        w.U32(e.m_nType);
        w.U32(e.m_nLength);
        w.U32(e.m_nOffset);
    }
    w.U32(GetRecordLength());
}

void TvPageRecord::Load(StoreReader& r)
{
    // Unlike the indexes, this record stores the form id between the version and the count.
    if (r.U32() != kMagic) ThrowAppException(IDS_DOC_BAD_DATA);
    m_nVersion = r.U32();
    m_nFormId = r.I32();
    const uint32_t count = r.U32();
    CheckCount(r, count);
    m_entries.clear();
    m_entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        TvPageRecordEntry e;
        e.m_nType = r.U32();
        e.m_nLength = r.U32();
        e.m_nOffset = r.U32();
        m_entries.push_back(e);
    }
    m_nCount = count;
    if (m_nVersion > 1) SkipRecordRest(r, r.U32(), GetRecordLength());
}

} // namespace nv
