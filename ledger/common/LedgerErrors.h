#pragma once
// What the books' own arithmetic and calendar refuse. Each message is
// already the user's words and names the setting, row or total at fault.
#include "platform/core/Failure.h"

#include <stdexcept>

namespace nv {

// An amount, balance or total past what the books hold.
class AmountOverflow : public Failure {
public:
    using Failure::Failure;
};

// A date, month or fiscal period the books cannot be kept by: a setting out
// of order, a closing day past 31, a row dated outside the period.
class PeriodError : public Failure {
public:
    using Failure::Failure;
};

} // namespace nv
