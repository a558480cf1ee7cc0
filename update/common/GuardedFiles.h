// Files that a program with administrator rights finds through what any
// program of the user can write (a list in the user's folder, the
// hand-over file, a log file name): they are opened without following a
// link at their own name, and trusted only when the system says of the
// open file that it is an ordinary file of one name whose final path
// (every link on the way followed, GetFinalPathNameByHandleW) is a
// trusted folder's final path followed by the very names asked for, so
// that no link, junction or second name leads elsewhere.
#pragma once

#include <vector>

#include "base/Types.h"

// Closes a handle at the end of its scope.
struct TFileHandle {
  HANDLE H;
  explicit TFileHandle(HANDLE h) : H(h) {}
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
  ~TFileHandle() {
    if (Valid()) CloseHandle(H);
  }
  bool Valid() const { return H != INVALID_HANDLE_VALUE; }
};

// Whether the open file H is a link of the file system (a symbolic link,
// a junction: a reparse point that names another path). A reparse point
// that is no link (a cloud placeholder, a compressed or deduplicated file)
// is the file itself.
bool IsNameSurrogate(HANDLE H, const BY_HANDLE_FILE_INFORMATION& Info);
// The open file H (Info: what the system says of it) is an ordinary file
// of one name: no folder, no link, no file that another name reaches too.
bool OrdinaryFile(HANDLE H, const BY_HANDLE_FILE_INFORMATION& Info);

// The path of the open file or folder H as the system resolves it (every
// link on the way followed; "\\?\C:\..." or "\\?\UNC\..."), "" when it
// cannot say.
String FinalPath(HANDLE H);

// Whether two texts are equal, case aside, as the file system compares
// names.
bool SameName(const String& A, const String& B);
// Whether Text begins with Head, case aside.
bool StartsWithName(const String& Text, const String& Head);

bool HasControlCharacter(const String& Text);

// Whether Rest is a path as the file system keeps it: plain names (no
// "." or "..", drive, stream, device, wildcard or control character), each
// ended by one backslash but the last, none ending in a dot or a blank
// (which the system would drop). OneName allows no backslash at all.
bool PlainNames(const String& Rest, bool OneName = false);

// A trusted folder: its full path as its text stands and as the system
// resolves it, each with a trailing backslash.
struct TGuardedFolder {
  String Text, Final;
};

// The folders of Folders that exist, each as above; a folder whose text
// holds a control character, or that is the root of its volume, counts
// for none.
std::vector<TGuardedFolder> GuardedFolders(const std::vector<String>& Folders);

// Whether a trusted folder is reached by no link: the system resolves its
// full path to that very path (long names compared).
bool ReachedByNoLink(const TGuardedFolder& Folder);

// Whether the open file H lies in Folder by the names Rest (PlainNames):
// its final path is the folder's final path followed by Rest.
bool LiesAt(HANDLE H, const TGuardedFolder& Folder, const String& Rest);

// Whether the open file H is an ordinary disk file of one name (Info
// receives what the system says of it).
bool OrdinaryDiskFile(HANDLE H, BY_HANDLE_FILE_INFORMATION& Info);

// Deletes the open file H through its handle (opened with DELETE access):
// the very file that was checked, whatever its name now leads to.
bool DeleteByHandle(HANDLE H);
