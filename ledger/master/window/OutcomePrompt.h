#pragma once
// A step's outcome as a screen shows it: its words in a message of its tone,
// and its question put to the person before the step runs.
//
//   StepOutcome out = editor.Carry();
//   if (AgreedTo(out, this)) out = editor.Carry(true);
//   ShowOutcome(out, this);
#include "ledger/common/StepOutcome.h"

class QWidget;

namespace nv {

// Shows what the step said, if anything; true when it was done.
bool ShowOutcome(const StepOutcome& outcome, QWidget* screen);
// The step's question, No by default (what it would do is never the
// default); true when the person said yes.
bool AgreedTo(const StepOutcome& outcome, QWidget* screen);

} // namespace nv
