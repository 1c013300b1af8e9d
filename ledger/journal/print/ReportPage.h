#pragma once
// A report page as the drawing control receives it: the texts written into
// the form's named objects, in the order they are written. Pages are built
// by pure functions and sent by the print job.
#include "engine/format/StrForm.h" // balances are written in Str form
#include "platform/automation/Variant.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace nv {

struct FieldWrite {
    FieldWrite(std::string name, Variant value, std::string property = {})
        : Name(std::move(name)), Value(std::move(value)), Property(std::move(property))
    {
    }
    std::string Name;
    Variant Value;
    std::string Property;   // a property of the field's object; empty: its text
};

struct ReportPage {
    std::vector<FieldWrite> Writes;
};

// A whole number as the control takes it: a Long while it fits, else its
// digits as text (a total never wraps).
Variant NumberValue(int64_t value);
// The page number as an Integer while it fits.
Variant PageNumberValue(int page);

// The text a page leaves in a field, the last write winning.
std::string PageText(const ReportPage& page, const std::string& field);
// A figure as a person reads it: blanks gone, "," every three digits.
std::string SeparatedFigure(std::string text);

} // namespace nv
