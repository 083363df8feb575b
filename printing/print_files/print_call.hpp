// The print-call wrapper every register print runs through: one or more print routines in a row, their results
// added up; for a screen preview their printer output goes into a temporary print file that is shown in the text
// file viewer and deleted.
#pragma once

#include "runtime/xbase/value.hpp"

namespace hr {

// CALLPRINT(routines, preview, argument): the routines (a block, or an array of blocks) called in order with the
// argument until the list ends or one sets the PRIVATE UCIECZKA; the sum of their numbers. With preview the
// printer output goes to "$ps" + the process id + "_" + a counter + ".prn" in the current folder, created
// exclusively; the file is shown when the sum is above 0 and deleted on every way out, and the printer output,
// the code table and configuration item 1 come back as they were. -1 (and nothing run) when the file cannot be
// made.
double CALLPRINT(const rt::Value& routines, bool preview, const rt::Value& argument);

}  // namespace hr
