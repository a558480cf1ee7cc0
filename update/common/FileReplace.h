// Putting a file in place whole or not at all: a new file is written
// beside the one it replaces under a name of its own, checked, and only
// then renamed over it, so that a full disk, a cut source or a file in use
// never leaves a part of a file where the whole one was.
#pragma once

#include <utility>
#include <vector>

#include "base/Types.h"

// A new empty file with a unique name ("WUP" and up to four hex digits,
// ".tmp") in Folder (the current folder when empty); "" when none can be
// made.
String NewTempFile(const String& Folder);
// Whether Name (a file name without its folder) has the form of the names
// that NewTempFile makes.
bool IsUpdateTempName(const String& Name);
// A new empty file with a unique leftover name ("WUL" and up to four hex
// digits, ".tmp": a name that no temp file of a replacement takes) in
// Folder, for a temp file that cannot be deleted yet (update/common/
// Leftovers.h); "" when none can be made. Whether Name has that form.
String NewLeftoverFile(const String& Folder);
bool IsLeftoverName(const String& Name);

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

// Renames each finished temp file (first) over its target (second, in the
// same folder) all together or not at all: the old targets are kept beside
// themselves under temp names until every new file is in place, and when
// one cannot be placed (a file in use, no right) those already placed are
// put back and the temp files not yet placed deleted, each once. On
// success the kept old files go; one that a running program still holds
// goes later (DeleteOrLeave, update/common/Leftovers.h). The temp files
// are the function's either way: the caller touches none of them again.
bool RenameAllOver(const std::vector<std::pair<String, String>>& Files);

// A copy of a file kept beside it while a program changes the file in
// place, so that a failed change can be undone.
class TFileBackup {
 public:
  TFileBackup() = default;
  TFileBackup(const TFileBackup&) = delete;
  TFileBackup& operator=(const TFileBackup&) = delete;
  // Drops a copy that was neither restored nor discarded.
  ~TFileBackup() { Discard(); }
  // Copies File beside it; false when File exists and cannot be copied
  // whole. A File that does not exist is remembered as missing.
  bool Save(const String& File);
  // Puts File back as it was when saved: the copy renamed over it, or,
  // when it did not exist, whatever was made of it deleted. A File that a
  // running program holds (it can be renamed, not replaced or deleted) is
  // put aside under a temp name, which goes later (DeleteOrLeave). False
  // when that fails (the copy then stays on disk beside File).
  bool Restore();
  // The change stands: the copy goes (later, when it cannot go now).
  void Discard();

 private:
  String FFile, FCopy;
  bool FSaved = false;
};
