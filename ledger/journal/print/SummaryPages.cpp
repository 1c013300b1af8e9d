/*
 * Lays the side's summary tables out as pages of field writes, one column per party plus a
 * year-total column. Each section walks every party, opening a page every `columns` entries. Each
 * column repeats the heading, clears and writes its slots, and the page's last column stamps the
 * running page number. Portrait runs one section over all 37 figures. Landscape runs three
 * sections of 13, sharing one page vector so page numbers continue. SummaryFigureName reads a page
 * back through PageText to name a single field.
 */
#include "ledger/journal/print/SummaryPages.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace nv {

namespace {

constexpr const char* kLetters = "abcdefghijklmnopqrstuvwx";

struct Layout {
    int columns;      // per page
    int firstSlot;    // of the section
    int slots;        // figures per column
    int captionMonths;// months captioned beside column a
};

std::array<int, 13> MonthNumbers(const SummaryHeading& h)
{
    std::array<int, 13> m{};
    // An end month outside 1..12 (0 from SummaryHeadingOf) falls back to the twelfth month from
    // the start.
    const int endMonth = h.EndMonth >= 1 && h.EndMonth <= 12 ? h.EndMonth : CalendarMonthOf(h.StartMonth, 12);
    // m[0] stays 0; entries 1..12 are the columns' months, indexed by monthOffset + i from 1 up to
    // 12.
    for (int i = 1; i <= 12; ++i) m[static_cast<size_t>(i)] = ColumnMonthOf(endMonth, i);
    return m;
}

void WriteHeading(std::vector<FieldWrite>& out, const SideWords& words, const SummaryHeading& h, int captions)
{
    out.push_back({"印刷名", Variant(h.PrintName)});
    out.push_back({"集計表", Variant(SummaryTitle(words))});
    out.push_back({"head0", Variant("前月残高")});
    // captions is slots - 1: 36 in portrait gives head1..head36 (k up to 12), 12 in landscape
    // gives head1..head12.
    for (int k = 1; 3 * k <= captions; ++k) {
        out.push_back({"head" + std::to_string(3 * k - 2), Variant(words.MonthAmountHeading)});
        out.push_back({"head" + std::to_string(3 * k - 1), Variant(words.MonthSettlementHeading)});
        out.push_back({"head" + std::to_string(3 * k), Variant("次月繰越")});
    }
    out.push_back({"年", Variant(h.StartYear)});
}

// One section: the party columns and the year-total column, page after page.
void BuildSection(std::vector<ReportPage>& pages, const SideWords& words, const SummaryHeading& heading,
                  const SummaryData& data, const Layout& layout, int monthOffset)
{
    const std::array<int, 13> months = MonthNumbers(heading);
    const size_t count = data.Rows.size();
    ReportPage* page = nullptr;
    // One pass more than the rows: the last index, count + 1, is the year-total column.
    for (size_t index = 1; index <= count + 1; ++index) {
        // With 5 portrait columns, index 6 gives position 0 and so a new page.
        const int position = static_cast<int>((index - 1) % static_cast<size_t>(layout.columns));
        if (position == 0) page = &pages.emplace_back();
        std::vector<FieldWrite>& w = page->Writes;
        // Every column names the report, so a page of only the totals can be read.
        WriteHeading(w, words, heading, layout.slots - 1);
        const bool total = index == count + 1;
        const MonthTotals& figures = total ? data.YearTotals : data.Rows[index - 1].Figures.Totals;
        w.push_back({"hito" + std::to_string(position + 1),
                     Variant(total ? std::string(kYearTotalCaption) : data.Rows[index - 1].Name)});
        const char letter = kLetters[position];
        for (int k = 0; k < layout.slots; ++k) {
            const std::string name = letter + std::to_string(k);
            // Each slot is written empty first, then with its figure; PageText reads the last of
            // the two.
            w.push_back({name, Variant("")});
            w.push_back({name, Variant(StrForm(figures[static_cast<size_t>(layout.firstSlot + k)]))});
        }
        if (position == 0) {
            for (int i = 1; i <= layout.captionMonths; ++i)
                w.push_back({"tsuki" + std::to_string(i), Variant(static_cast<int16_t>(months[monthOffset + i]))});
        }
        const bool last = total || position == layout.columns - 1;
        // pages.size() counts every section's pages, so landscape numbering carries on from
        // section to section.
        if (last) w.push_back({"ページ", PageNumberValue(static_cast<int>(pages.size()))});
    }
}

} // namespace

SummaryHeading SummaryHeadingOf(const CompanySettings& s)
{
    SummaryHeading h;
    h.PrintName = s.PrintName;
    h.StartYear = s.StartYear;
    // A start month outside 1..12 is taken as 1.
    h.StartMonth = s.StartMonth >= 1 && s.StartMonth <= 12 ? static_cast<int>(s.StartMonth) : 1;
    // The end the period takes: an older file's end for a mid-month start is mended as there.
    CompanySettings mended = s;
    MendOldFiscalEnd(mended);
    // Only a whole month in 1..12 is kept; otherwise EndMonth stays 0.
    if (mended.EndMonth >= 1 && mended.EndMonth <= 12 && mended.EndMonth == std::floor(mended.EndMonth))
        h.EndMonth = static_cast<int>(mended.EndMonth);
    return h;
}

const char* SummaryTitle(const SideWords& words)
{
    return words.Side == JournalSide::Purchases ? "買 掛 金 集 計 表" : "売 掛 金 集 計 表";
}

std::vector<ReportPage> BuildPortraitSummary(const SideWords& words, const SummaryHeading& heading,
                                             const SummaryData& data)
{
    std::vector<ReportPage> pages;
    BuildSection(pages, words, heading, data, {kPortraitColumns, 0, 37, 12}, 0);
    return pages;
}

std::vector<ReportPage> BuildLandscapeSummary(const SideWords& words, const SummaryHeading& heading,
                                              const SummaryData& data)
{
    std::vector<ReportPage> pages;
    for (int section = 0; section < 3; ++section)
        BuildSection(pages, words, heading, data, {kLandscapeColumns, 12 * section, 13, 4}, 4 * section);
    return pages;
}

std::string SummaryFigureName(const SideWords& words, const ReportPage& page, const std::string& field)
{
    std::string title = SummaryTitle(words);
    std::erase(title, ' ');
    // "c12" gives column 2 and slot 12; slot 12 reads month tsuki4 ((12+2)/3) and caption head12,
    // while slot 0 takes head0 with no month.
    const int position = field.empty() ? 0 : field[0] - 'a';
    const int slot = field.size() > 1 ? std::atoi(field.c_str() + 1) : 0;
    // Row captions and months are the page's own: a landscape page's slots
    // count from its section's first month.
    const std::string month = slot == 0 ? std::string() : PageText(page, "tsuki" + std::to_string((slot + 2) / 3));
    std::string party = PageText(page, "hito" + std::to_string(position + 1));
    while (!party.empty() && party.back() == ' ') party.pop_back();
    return title + " " + party + " の " + (month.empty() ? std::string() : month + "月 ") +
           PageText(page, "head" + std::to_string(slot)) + " " + SeparatedFigure(PageText(page, field));
}

} // namespace nv
