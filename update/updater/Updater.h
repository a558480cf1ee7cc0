// The updater program: waits for the application to end, puts the
// downloaded application components in place by their kind, and starts
// the application again.
#pragma once

#include <vector>

#include "base/Types.h"
#include "update/common/GuardedFiles.h"

// The arguments of a command line: separated by blanks; a quoted part loses
// its quotes and keeps its blanks; a backslash is an ordinary character.
// The first (the program) is included.
std::vector<String> SplitUpdaterArguments(const String& CommandLine);

// Takes the hand-over file "WUPDATE.INI" of Folder (the user's Documents
// folder): the log file name it holds ([CONFIG] LOGFILENAME), "WUPDATE.LOG"
// when it names none or is not read. Any program of the user can write
// the file: it is read only when the system opens there, without
// following a link at its name, an ordinary disk file of one name whose
// final path lies in Folder, of at most 64 KiB. Whatever the system opens
// there (a link itself too) is deleted; what a link leads to never is.
String TakeHandOver(const String& Folder);
// The same in a folder fixed beforehand (GuardedFolders).
String TakeHandOver(const TGuardedFolder& Folder);

// The whole run for the given arguments (the program first); returns the
// process exit code.
int RunUpdater(const std::vector<String>& Args);
