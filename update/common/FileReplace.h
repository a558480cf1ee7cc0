// Putting a file in place whole or not at all: a new file is written
// beside the one it replaces under a name of its own, checked, and only
// then renamed over it, so that a full disk, a cut source or a file in use
// never leaves a part of a file where the whole one was.
#pragma once

#include "base/Types.h"

// A new empty file with a unique name ("WUPD....tmp") in Folder (the
// current folder when empty); "" when none can be made.
String NewTempFile(const String& Folder);

// Renames Temp (a finished file in Target's folder) over Target in one step.
// Target's read-only and hidden attributes are cleared first and put back
// when the rename fails (a file in use, no right). On failure Temp is left
// for the caller.
bool RenameOver(const String& Temp, const String& Target);

// Copies Source over Target: into a temp file beside Target, whose length
// is checked against Source's, then renamed over Target; the copy keeps
// Source's last write time. On failure Target is as it was and no temp
// file is left.
bool CopyOver(const String& Source, const String& Target);

// Moves Source over Target: a rename when both lie on one volume, else
// CopyOver and then Source is deleted. On failure Target is as it was and
// Source is kept.
bool MoveOver(const String& Source, const String& Target);
