#pragma once
// Fiscal-month arithmetic of the month totals. Pure functions of the fiscal
// bounds; errors are thrown as PeriodError.
#include "ledger/common/CompanySettings.h"

#include <array>
#include <cstdint>
#include <stdexcept>

namespace nv {

class Recordset;

// A fiscal-period setting as a whole number; otherwise throws
// PeriodError whose text names the setting `what`.
int FiscalSettingNumber(float value, const char* what);

struct FiscalBounds {
    int StartYear = 0;
    int StartMonth = 1;
    int EndYear = 0;
    int EndMonth = 12;
    int StartDay = 1;
    int EndDay = 31;   // past the month's end: its last day

    static FiscalBounds From(const CompanySettings& s);
};

// A journal line's date (its 年, 月, 日).
struct LineDate {
    int year = 0;
    int month = 0;
    int day = 0;

    bool operator==(const LineDate&) const = default;
};

// The date of the recordset's current journal line; throws
// PeriodError when 年, 月 or 日 is Null or not a whole number.
LineDate LineDateOf(const Recordset& rs);

// Days since 1970-01-01 of a Gregorian date (years 100-9999).
int64_t DaysFromCivil(int year, int month, int day);

// Number of days of the month; a month 13-24 counts as month - 12.
int gfTsuki(int month, int year);

// The calendar month that names fiscal month 1-12: the start month + k - 1,
// less 12 above 12.
int CalendarMonthOf(int startMonth, int fiscalMonth);

// The twelve columns of the month totals, counted back from the year's last
// day: the twelfth ends on that day; each one before it ends on the closing
// day (1-31, 31 = the month's end) of the calendar month before the month in
// which the next one ends; the first begins on the year's first day. A column
// is headed by the calendar month in which it ends. A year that starts on the
// 1st and ends twelve months later on a month's end gets its months closed on
// the closing day, the end month at its end; a year starting after its
// closing day gets twelve whole closing periods; a longer year keeps its first
// days in the first column, a shorter one leaves its first columns empty.
struct FiscalColumn {
    LineDate First;   // later than Last for a column that ends before the year starts
    LineDate Last;
    int Month = 0;    // the heading: the calendar month of Last
};
using FiscalColumns = std::array<FiscalColumn, 12>;

// Throws PeriodError for a closing day outside 1-31 or bounds that are no
// dates.
FiscalColumns FiscalColumnsOf(const FiscalBounds& fiscal, int closingDay);

// The heading of column 1-12 of a year whose last day falls in endMonth:
// endMonth for the twelfth, each column before it the month before.
int ColumnMonthOf(int endMonth, int column);

// The column 1-12 that takes a day of the year; throws PeriodError for a
// date that is no day of the year.
int ColumnOf(const FiscalColumns& columns, const LineDate& line);

// The column 1-12 of a line, measured on the line's own date, its 年
// included. Throws PeriodError for a closing day outside 1-31 or a line that
// is no day of the fiscal year.
int FiscalMonthOf(const FiscalBounds& fiscal, int closingDay, const LineDate& line);

} // namespace nv
