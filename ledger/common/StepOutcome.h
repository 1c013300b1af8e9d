#pragma once
// What one step of a screen's work came to, for its window to show: done (with a line
// for the status bar, when there is one), refused by a rule of the screen
// (the words say what to put right, and which field), or failed (the books
// or the system said no; the cause, the library's or the system's own words,
// is in the log already and rides along for whoever keeps it).
#include <string>
#include <utility>

namespace nv {

struct StepOutcome {
    enum class Kind { Done, Refused, Failed };

    Kind kind = Kind::Done;
    std::string said;    // what a person reads; when done, a status line or nothing
    std::string cause;   // why, for the log: the step, the file, the library's words
    int field = -1;      // the field to put right, when the screen names one

    static StepOutcome Done(std::string status = {}) { return {Kind::Done, std::move(status), {}, -1}; }
    static StepOutcome Refused(std::string said, int field = -1) { return {Kind::Refused, std::move(said), {}, field}; }
    static StepOutcome Failed(std::string said, std::string cause) { return {Kind::Failed, std::move(said), std::move(cause), -1}; }

    explicit operator bool() const { return kind == Kind::Done; }
};

} // namespace nv
