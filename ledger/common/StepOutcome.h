#pragma once
// What one step of a screen's work came to, for its window to show: done (with a line
// for the status bar, or words to tell, when there are some), refused by a rule of the
// screen (the words say what to put right, and which field), or failed (the books
// or the system said no; the cause, the library's or the system's own words,
// is in the log already and rides along for whoever keeps it). A step that
// would change what cannot be had back first returns the question to put; it
// runs when called again with the person's yes.
//
//   StepOutcome out = editor.Save();
//   if (!out.question.empty() && asked yes) out = editor.Save(true);
//   if (!out.said.empty()) show out.said as out.tone;
#include <string>
#include <utility>

namespace nv {

struct StepOutcome {
    enum class Kind { Done, Refused, Failed };
    // How the words are shown: the icon of the message.
    enum class Tone { Information, Warning, Error };

    Kind kind = Kind::Done;
    std::string said;    // what a person reads; when done, a status line or nothing
    std::string cause;   // why, for the log: the step, the file, the library's words
    int field = -1;      // the field to put right, when the screen names one
    Tone tone = Tone::Information;
    std::string question;   // not done and nothing written: what to ask first

    static StepOutcome Done(std::string status = {})
    {
        return {Kind::Done, std::move(status), {}, -1, Tone::Information, {}};
    }
    static StepOutcome Refused(std::string said, int field = -1)
    {
        return {Kind::Refused, std::move(said), {}, field, Tone::Warning, {}};
    }
    static StepOutcome Failed(std::string said, std::string cause)
    {
        return {Kind::Failed, std::move(said), std::move(cause), -1, Tone::Error, {}};
    }
    // Done, with words the person must read (shown as tone) and their cause.
    static StepOutcome DoneSaying(std::string said, Tone tone, std::string cause = {})
    {
        return {Kind::Done, std::move(said), std::move(cause), -1, tone, {}};
    }
    // Not done yet: the person is asked first.
    static StepOutcome Asking(std::string question)
    {
        return {Kind::Refused, {}, {}, -1, Tone::Information, std::move(question)};
    }
    // The same outcome, shown as tone.
    StepOutcome ShownAs(Tone shown) &&
    {
        tone = shown;
        return std::move(*this);
    }

    explicit operator bool() const { return kind == Kind::Done; }
};

} // namespace nv
