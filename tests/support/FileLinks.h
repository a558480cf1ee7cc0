// Links of the file system for tests that play the part of a program that
// leads another one astray: a folder link that makes a path lead into
// another folder, a file link that makes a name lead to another file.
#pragma once

#include "base/Types.h"

// Makes Link (a folder that does not exist yet) a link to the folder
// Target: a junction where the system makes one; under wine, which makes
// none, a symbolic link of the host's file system, which wine shows as a
// reparse point and follows as Windows follows a junction. False when
// neither can be made.
bool MakeFolderLink(const String& Link, const String& Target);
// Removes the folder link Link (made by MakeFolderLink), never what it
// leads to; false when Link is no link or stays.
bool RemoveFolderLink(const String& Link);
// Makes Link (a name that does not exist yet) a link to the file Target:
// a symbolic link where the system lets this process make one; under
// wine, which makes none, a symbolic link of the host's file system, which
// wine follows and shows as the file it leads to (deleting it by its name
// there deletes that file: remove it with RemoveFileLink). False when
// neither can be made.
bool MakeFileLink(const String& Link, const String& Target);
// Removes the file link Link (made by MakeFileLink), never what it leads
// to; false when something stays at Link.
bool RemoveFileLink(const String& Link);
// Removes the links of the host in Folder (not below it) whose target is
// gone: wine lists them not, and a folder that holds one cannot be
// removed. Nothing elsewhere than under wine.
void RemoveBrokenLinks(const String& Folder);
