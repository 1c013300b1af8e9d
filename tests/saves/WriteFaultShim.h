#pragma once
// Fails the writes, flushes, renames, creations, mode changes and links of
// the files in one folder, counted in the order the process makes them,
// whoever makes them (this program's writers, SQLite, Qt's PDF writer): the
// test program's own definitions of these system calls stand before the C
// library's.
#include <string>

namespace nvtest {

enum class WriteStep { Write, Flush, Rename, Create, Mode, Link };
inline constexpr WriteStep kWriteSteps[] = {WriteStep::Write,  WriteStep::Flush, WriteStep::Rename,
                                            WriteStep::Create, WriteStep::Mode,  WriteStep::Link};
const char* StepName(WriteStep step);

// From now on the nth step of that kind on a file in folder fails as a full
// disk (ENOSPC: a write, a new file, a link), a failing disk (EIO: a flush),
// a refused rename (EACCES) or a refused mode change (EPERM) would; with
// `persistent`, every later one of that kind fails too, as on a disk that
// stays full.
void FailNthStep(const std::string& folder, WriteStep step, int nth, bool persistent = false);
// Stops failing; true when the step was reached and failed.
bool StopFailing();
int FailedStepErrno(WriteStep step);
bool FailsHere(WriteStep step, int fd, const char* path);

} // namespace nvtest
