// The update log: where its file lies and how a line is appended. The
// update component and the updater program write to the same file.
#pragma once

#include <memory>

#include "base/Types.h"
#include "update/common/GuardedFiles.h"

// The log file of Name: every "{APP}" (any case) becomes AppFolder (with a
// trailing backslash); a bare name (no "\", "/" or ":") lies in the user's
// Documents folder (Documents); pairs of backslashes become one, except a
// leading pair (a network path).
String PlaceLogFile(const String& Name, const String& AppFolder, const String& Documents);
// The same in the user's own Documents folder.
String PlaceLogFile(const String& Name, const String& AppFolder);
// Appends Line and CR LF in the ANSI code page, creating the file and its
// folders when missing. A file that cannot be written loses the line.
void AppendLogLine(const String& FileName, const String& Line);
// Appends Line to the update component's log of Name (the process-wide
// log name), with this process's rights. A name that is no bare name (a
// path, "{APP}") is placed by PlaceLogFile and written by AppendLogLine.
// A bare name lies in the user's Documents folder, which the user's
// registry can point anywhere: with the user's rights it is placed and
// written so too; with administrator rights (the program on its first
// start after an update, or run as administrator) it is written as the
// updater writes its log (TUpdaterLog), in a Documents folder that truly
// lies in the user's profile (TrustedUserFolders), and without one beside
// the program (AppFolder) as "WUPDATE.LOG": no folder is made for it and
// nothing is written outside the profile or through a link. The updater
// places the same name the same way, so both write one file.
void AppendUpdateLogLine(const String& Name, const String& AppFolder, const String& Line);
// The local date and time as "dd/mm/yyyy hh:nn:ss" with the user's
// separators; with milliseconds ":zzz" follows.
String LogTimeStamp(bool Milliseconds = false);

// The updater's log. The updater runs with administrator rights and takes
// the log's name from the hand-over file, which any program of the user
// can write, and the Documents folder from the user's registry, which any
// program of the user can point anywhere: the log goes only where a log
// name of the update component leads, a bare name in the Documents folder
// or a name in the application's folder or below it ("{APP}\name", a full
// path there, or a path relative to it) in a folder that exists, and only
// a ".log" or ".txt" file. Any other name (a path elsewhere, "..", a
// device, a stream, a share, a control character, a folder that does not
// exist, another kind of file) gives the default "WUPDATE.LOG" in the
// Documents folder, or in the application's folder when no Documents
// folder is given (none exists, or the updater does not take it). The
// folder is fixed when the log is placed: it is held open, each line opens
// the file relative to it, and a folder that has moved since (made a link,
// renamed) gets no line.
class TUpdaterLog {
 public:
  TUpdaterLog(const String& Name, const String& AppFolder, const String& Documents);
  // The same with the folders fixed beforehand (GuardedFolders; an empty
  // text for none).
  TUpdaterLog(const String& Name, const String& AppFolder, const TGuardedFolder& Documents,
              const TGuardedFolder& App);
  // The path the log is written to.
  String FileName() const { return FFolder.Text + FRest; }
  // Appends Line and CR LF in the ANSI code page to the file, made when
  // missing (its folder never is), only when the system opens there,
  // relative to the fixed folder and without following a link at its
  // name, an ordinary disk file of one name whose final path is the fixed
  // folder's followed by the log's names (no link or junction on the way,
  // the folder not moved). A file made here that lies elsewhere goes
  // again. False when the line is lost.
  bool Append(const String& Line) const;

 private:
  void Place(const String& Name, const String& AppFolder, const TGuardedFolder& Documents, const TGuardedFolder& App);

  // The folder (full path and final path, with trailing backslashes), held
  // open, and the log's names below it.
  TGuardedFolder FFolder;
  std::shared_ptr<void> FFolderHandle;
  String FRest;
};
