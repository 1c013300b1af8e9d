/*
 * Turns the company's fiscal-period settings and a closing day into twelve month-total columns,
 * and finds the column of a journal line's date. FiscalBounds::From checks the settings,
 * FiscalColumnsOf lays the columns back from the year's last day, and ColumnOf scans them;
 * FiscalMonthOf does both. Dates are compared as DaysFromCivil day counts, and bad input throws
 * PeriodError.
 */
#include "ledger/common/MonthFunctions.h"

#include "ledger/common/LedgerErrors.h"
#include "platform/db/Recordset.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace nv {

namespace {

void CheckYear(int year)
{
    if (year < 100 || year > 9999) throw PeriodError("年が正しくありません: " + std::to_string(year));
}

} // namespace

int FiscalSettingNumber(float v, const char* what)
{
    // The value must be whole, finite and within a million, so the cast to int below is exact.
    if (!std::isfinite(v) || v != std::floor(v) || std::fabs(v) > 1.0e6f)
        throw PeriodError(std::string("会計期間の") + what + "が正しくありません");
    return static_cast<int>(v);
}

FiscalBounds FiscalBounds::From(const CompanySettings& settings)
{
    CompanySettings s = settings;
    MendOldFiscalEnd(s);
    FiscalBounds f;
    f.StartYear = FiscalSettingNumber(s.StartYear, "開始年");
    f.StartMonth = FiscalSettingNumber(s.StartMonth, "開始月");
    f.EndYear = FiscalSettingNumber(s.EndYear, "終了年");
    f.EndMonth = FiscalSettingNumber(s.EndMonth, "終了月");
    if (f.StartMonth < 1 || f.StartMonth > 12 || f.EndMonth < 1 || f.EndMonth > 12)
        throw PeriodError("会計期間の月が正しくありません");
    // A day that is not a whole number from 1 to 31 keeps the default, 1 or 31; 31 is later cut to
    // the month's length.
    if (s.StartDay >= 1 && s.StartDay <= 31 && s.StartDay == std::floor(s.StartDay))
        f.StartDay = static_cast<int>(s.StartDay);
    if (s.EndDay >= 1 && s.EndDay <= 31 && s.EndDay == std::floor(s.EndDay)) f.EndDay = static_cast<int>(s.EndDay);
    return f;
}

LineDate LineDateOf(const Recordset& rs)
{
    auto part = [&](const char* name) {
        std::optional<int64_t> v = IntegerOf(rs.Fields(name));
        // The bound keeps the cast to int exact; whether the parts make a real date is left to
        // ColumnOf.
        if (!v || *v < -100000 || *v > 100000)
            throw PeriodError(std::string("行の") + name + "が正しくありません");
        return static_cast<int>(*v);
    };
    return {part("年"), part("月"), part("日")};
}

int64_t DaysFromCivil(int year, int month, int day)
{
    // Howard Hinnant's days_from_civil.
    int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t mp = (month + 9) % 12;
    int64_t doy = (153 * mp + 2) / 5 + day - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int gfTsuki(int month, int year)
{
    if (month > 12) month -= 12;
    if (month < 1 || month > 12) throw PeriodError("gfTsuki: 月が正しくありません: " + std::to_string(month));
    int y2 = year, m2 = month + 1;
    if (m2 > 12) {
        m2 = 1;
        y2 = year + 1;
    }
    CheckYear(year);
    return static_cast<int>(DaysFromCivil(y2, m2, 1) - DaysFromCivil(year, month, 1));
}

int CalendarMonthOf(int startMonth, int fiscalMonth)
{
    if (startMonth < 1 || startMonth > 12 || fiscalMonth < 1 || fiscalMonth > 12)
        throw PeriodError("会計月が正しくありません: " + std::to_string(fiscalMonth));
    // Start 4, fiscal month 10: (4 + 10 - 2) % 12 + 1 = 1, January.
    return (startMonth + fiscalMonth - 2) % 12 + 1;
}

namespace {

// Days of a month of any year, for columns counted back before year 100.
int DaysOfMonth(int year, int month)
{
    const int y2 = month == 12 ? year + 1 : year, m2 = month == 12 ? 1 : month + 1;
    return static_cast<int>(DaysFromCivil(y2, m2, 1) - DaysFromCivil(year, month, 1));
}

bool Before(const LineDate& a, const LineDate& b)
{
    return DaysFromCivil(a.year, a.month, a.day) < DaysFromCivil(b.year, b.month, b.day);
}

LineDate DayAfter(LineDate d)
{
    if (d.day < DaysOfMonth(d.year, d.month)) return {d.year, d.month, d.day + 1};
    return d.month == 12 ? LineDate{d.year + 1, 1, 1} : LineDate{d.year, d.month + 1, 1};
}

std::string DateText(const LineDate& d)
{
    return std::to_string(d.year) + "/" + std::to_string(d.month) + "/" + std::to_string(d.day);
}

} // namespace

int ColumnMonthOf(int endMonth, int column)
{
    // endMonth % 12 + 1 is the month after the end, which is the start of a twelve-month year;
    // endMonth 3 with column 12 gives 3.
    return CalendarMonthOf(endMonth % 12 + 1, column);
}

FiscalColumns FiscalColumnsOf(const FiscalBounds& f, int closingDay)
{
    if (closingDay < 1 || closingDay > 31)
        throw PeriodError("締日が正しくありません: " + std::to_string(closingDay));
    CheckYear(f.StartYear);
    CheckYear(f.EndYear);
    if (f.StartMonth < 1 || f.StartMonth > 12 || f.EndMonth < 1 || f.EndMonth > 12)
        throw PeriodError("会計期間の月が正しくありません");
    const LineDate first{f.StartYear, f.StartMonth, std::min(f.StartDay, gfTsuki(f.StartMonth, f.StartYear))};
    FiscalColumns c{};
    c[11].Last = {f.EndYear, f.EndMonth, std::min(f.EndDay, gfTsuki(f.EndMonth, f.EndYear))};
    // Example, 2024/4/1 to 2025/3/31 with closing day 20: column 12 ends 2025/3/31, column 11 ends
    // 2025/2/20, and so on back to column 1, which ends 2024/4/20. The min keeps a closing day of
    // 30 or 31 within short months.
    for (int k = 10; k >= 0; --k) {
        const LineDate& next = c[static_cast<size_t>(k) + 1].Last;
        const int year = next.month == 1 ? next.year - 1 : next.year, month = next.month == 1 ? 12 : next.month - 1;
        c[static_cast<size_t>(k)].Last = {year, month, std::min(closingDay, DaysOfMonth(year, month))};
    }
    for (size_t k = 0; k < 12; ++k) {
        c[k].First = k == 0 ? first : DayAfter(c[k - 1].Last);
        // A column whose start would fall before the year's first day begins on that day instead.
        // If it also ends before that day, First passes Last and the column takes no day.
        if (Before(c[k].First, first)) c[k].First = first;
        c[k].Month = ColumnMonthOf(f.EndMonth, static_cast<int>(k) + 1);
    }
    return c;
}

int ColumnOf(const FiscalColumns& columns, const LineDate& line)
{
    if (line.year < 100 || line.year > 9999 || line.month < 1 || line.month > 12 || line.day < 1 ||
        line.day > gfTsuki(line.month, line.year))
        throw PeriodError("行の日付が正しくありません: " + DateText(line));
    if (Before(line, columns[0].First) || Before(columns[11].Last, line))
        throw PeriodError("行の日付が会計期間の外です: " + DateText(line));
    int column = 1;
    while (Before(columns[static_cast<size_t>(column) - 1].Last, line)) ++column;
    return column;
}

int FiscalMonthOf(const FiscalBounds& f, int closingDay, const LineDate& line)
{
    return ColumnOf(FiscalColumnsOf(f, closingDay), line);
}

} // namespace nv
