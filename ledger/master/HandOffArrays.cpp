#include "ledger/master/HandOffArrays.h"

#include <cstdint>

namespace nv {

Variant sPartyFromRecord(const SideWords& words, const PartyValues& row)
{
    std::optional<int64_t> no = IntegerOf(row[kPartyNo]);
    if (!no) throw PartyInputError(std::string(words.PartyNo) + "がありません。");
    std::vector<Variant> items;
    items.emplace_back(static_cast<float>(*no));
    for (int c = kSearchKey; c <= kPaymentDay; ++c)
        items.emplace_back(FixedText(TextOf(row[size_t(c)]).value_or(""), PartyTextWidth(c)));
    // A Long, as the journal takes it; a figure past one (another program's)
    // goes as it stands, for the journal to say, never wrapped into another.
    const int64_t carry = IntegerOf(row[kCarryForward]).value_or(0);
    if (carry >= INT32_MIN && carry <= INT32_MAX) items.emplace_back(static_cast<int32_t>(carry));
    else items.emplace_back(static_cast<double>(carry));
    items.emplace_back();
    return MakeArray(std::move(items));
}

} // namespace nv
