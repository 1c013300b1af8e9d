#pragma once
// What a screen of the ledger shows of a failure of ours it meets, its cause
// written to the log first. The text shown is the failure's own message for a
// person (a component's is its description); what only the log should hold
// (the database engine's English, a refused call of ours) goes to the log
// with the screen's name and never into a window.
#include "platform/core/Failure.h"

#include <exception>
#include <string>
#include <string_view>

namespace nv {

std::string ShownFailure(std::string_view screen, const Failure& e);

// Another program holds the books for longer than the wait: a reason to try
// again, not to keep them shut.
bool BooksBusy(const std::exception& e);
// A page of the books SQLite read is damaged: said as SQLite reports it,
// naming the file.
bool BooksDamaged(const std::exception& e);

} // namespace nv
