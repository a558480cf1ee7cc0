// Files and folders of the fuzz targets that work on real files (the
// update's control file, compressed files and cabinets).
#pragma once

#include <string>
#include <vector>

#include "base/Types.h"

// A folder of this run's own below the temp folder ("vantrel_fuzz_<Tag>_<pid>\"),
// made on the first call; it is emptied and removed at the end of the run.
String FuzzFolder(const String& Tag);

// Writes Size bytes of Data to Name, replacing it; fails the input when
// the file cannot be made.
void FuzzWriteFile(const String& Name, const void* Data, size_t Size);

// The bytes of Name; "<missing>" when it cannot be read.
std::string FuzzReadFile(const String& Name);

// Every file and folder below Folder, as names relative to it (a folder's
// name ends in "\"), each folder before what it holds; a folder link is
// listed as a folder, and what it leads to is not.
std::vector<String> FuzzFilesBelow(const String& Folder);

// Whether Path begins with Head, case aside, as the file system compares
// names.
bool FuzzStartsWith(const String& Path, const String& Head);

// Replaces every From in S by To (a folder put in for a mark of the input).
void FuzzReplaceAll(std::string& S, const std::string& From, const std::string& To);

// Deletes everything below Folder (read-only files too, a folder link
// itself, never what it leads to), keeping Folder.
void FuzzEmptyFolder(const String& Folder);
