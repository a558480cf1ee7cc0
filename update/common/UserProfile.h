// The user's folders as a process with administrator rights may take them.
// The Documents and local application data folders come from the user's
// registry and the temp folder from the environment, all of which any
// program of the user can point anywhere: at a folder of all users (below
// the common application data folder) or of another program, where a file
// that the user could never touch would be deleted or written with
// administrator rights. Such a process takes a user's folder only where it
// truly lies (every link on the way followed) inside the user's own
// profile, as the system's list of accounts names it: never a folder of all
// users, such as the common application data folder itself. A process with
// the user's rights takes every one as it is.
#pragma once

#include <vector>

#include "update/common/GuardedFiles.h"

// Whether this process runs with administrator rights: an elevated token,
// or one whose Administrators group is on (no user account control). One
// that cannot be told counts as one with them.
bool HasAdministratorRights();

// The profile folder of the user of this process's token, as the system's
// list of accounts names it (ProfileImagePath under HKEY_LOCAL_MACHINE
// "SOFTWARE\Microsoft\Windows NT\CurrentVersion\ProfileList\<SID>", a key
// that only administrators write; never USERPROFILE or a shell folder),
// fixed as GuardedFolders fixes it; empty texts when the system names none
// or names it by anything but a full path and the system's own variables.
TGuardedFolder UserProfileFolder();

// Whether Folder truly lies in Profile: its final path is the profile's or
// lies below it. A profile with empty texts holds nothing.
bool LiesInProfile(const TGuardedFolder& Folder, const TGuardedFolder& Profile);

// The folders of Folders (the user's folders, as the system names them now)
// that this process may take, fixed as GuardedFolders fixes them: with the
// user's rights every one that exists; with administrator rights only
// those that truly lie in the user's profile (LiesInProfile).
std::vector<TGuardedFolder> TrustedUserFolders(const std::vector<String>& Folders);
