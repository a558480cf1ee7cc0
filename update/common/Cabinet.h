// Cabinet extraction through the system's cabinet library, bound at run
// time.
#pragma once

#include "base/Types.h"

// Unpacks every file of CabFile into TargetDir (a folder with a trailing
// backslash; empty: the current folder), recreating the folders stored in
// the cabinet and the files' stored dates (a stored date of 0 gets the time
// of extraction). Each file is written beside its target under a temp name
// and checked against its stored length; only once the whole cabinet has
// come do the files replace their targets: a broken cabinet or a full disk
// replaces none of them. A stored name that is absolute or climbs out of
// the target ("..") is refused, and with it the whole cabinet. A cabinet that the system's library
// cannot be trusted with (entries that do not hold together, MSZIP data
// that does not decode to the sizes it states, Quantum data) is refused
// before anything is written. Answers 0 when every file was extracted, -1
// otherwise (also for a file that is no cabinet, which creates nothing).
// One extraction at a time per process.
int ExtractCabinet(const String& CabFile, const String& TargetDir);
