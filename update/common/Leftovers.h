// Temp files of a replacement that cannot be deleted when they are done
// with: an old file put aside under its temp name while a program still
// runs from it (the system lets a running program's file be renamed, not
// deleted), a copy that another program holds open. Each is handed to the
// system to delete when it next starts (where the user may ask for that)
// and written down, so that the next update run, or the updater, removes
// it: no temp file stays for good.
#pragma once

#include "base/Types.h"

// Deletes Name, a temp file of a replacement (read-only or hidden as it
// may be). One that cannot go now is left for later as above. True when
// it is gone now.
bool DeleteOrLeave(const String& Name);

// Removes the files that earlier runs left for later: only a file that is
// still the one written down (the same file on the same volume, under a
// temp name of a replacement), so that nothing made meanwhile under that
// name goes with it. One that still cannot go stays written down; one that
// is gone or is another file is forgotten.
void RemoveLeftovers();

// Where the files left for later are written down: a list in the user's
// local application data folder ("" when the system names none).
String LeftoverRecord();
