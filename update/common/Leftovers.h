// Temp files of a replacement that cannot be deleted when they are done
// with: an old file put aside under its temp name while a program still
// runs from it (the system lets a running program's file be renamed, not
// deleted), a copy that another program holds open. Each is renamed to a
// leftover name ("WUL", hex digits, ".tmp"), which no temp file of a
// replacement ever takes, handed to the system under that name to delete
// when it next starts (where the process may ask for that), and written
// down, so that the next update run removes it: no temp file stays for
// good, and the delete at the next start never meets a later temp file.
//
// The list lies in the user's own folder, where any program of the user
// can write it, and the updater that reads it runs with administrator
// rights: a line of it is a hint, never an order. A file goes through it
// only when the file that the system opens for the line is an ordinary
// file of one name (no folder, link or file of several names) whose
// final path, as the system gives it for the open file, is a temp or
// leftover name in one of the update's folders or below, with no link on
// the way from that folder, and which still has the figures written down.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Types.h"
#include "update/common/GuardedFiles.h"

// Deletes Name, a temp file of a replacement (read-only or hidden as it
// may be). One that cannot go now is left for later as above. True when
// it is gone now.
bool DeleteOrLeave(const String& Name);

// Removes the files that earlier runs left for later and that lie in one
// of Folders or below it (the update's folders: the application's folder
// and the components folder, the folders that cabinets store below them
// included; a folder that is the root of its volume counts for none). A
// line naming anything else, or a path with a control character, a
// stream, "." or "..", a device, a link on its way or a name that is no
// temp or leftover name, deletes nothing and is forgotten, and so is one
// whose file is gone or is another file; one whose file still cannot go
// stays written down, and so does one that names a file outside Folders
// (another run's folders may hold it).
// The folders are fixed (GuardedFolders) only once the list holds a line:
// a pass with nothing to remove opens none.
void RemoveLeftovers(const std::vector<String>& Folders);
// The same for the list Record.
void RemoveLeftovers(const String& Record, const std::vector<String>& Folders);
// The same for folders fixed beforehand (GuardedFolders): a folder that
// has become a link since leads a line nowhere.
void RemoveLeftoversIn(const std::vector<TGuardedFolder>& Folders);
// The same for folders that Folders fixes when it is called: only once
// the list holds a line, and then once.
void RemoveLeftovers(const std::function<std::vector<TGuardedFolder>()>& Folders);

// Whether this process writes the list (on by default). The updater, which
// runs with administrator rights, turns it off: it only reads the list,
// which lies in the user's own folder, and leaves what it cannot delete
// itself to the system's delete at the next start.
void WriteLeftoverList(bool Write);

// Where the files left for later are written down: a list in the user's
// local application data folder ("" when the system names none). With
// administrator rights (the program on its first start after an update,
// or run as administrator) the list is written, and its folder made, only
// where that folder exists and truly lies in the user's profile
// (TrustedUserFolders): one that the user's registry points elsewhere gets
// no list, no temp file of it and no delete, and the files stay with the
// system's delete at the next start. With the user's rights the list goes
// wherever the folder is, which is made when missing.
String LeftoverRecord();

// The list's line (UTF-8, with its line end) that writes down the file the
// system opens for Path as it is now (whatever it is, but a folder), under
// Path as it stands; "" when no file opens for it.
std::string LeftoverLine(const String& Path);
