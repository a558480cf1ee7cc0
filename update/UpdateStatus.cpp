/*
 * Holds the English templates of the update's numbered texts in one static table and looks them up
 * by number. StatusText then puts the caller's text into a template's first "%s". Numbers 18 and
 * 908 to 983 each have one entry. Any other number has no template and yields an empty string.
 */
#include "update/UpdateStatus.h"

#include <utility>

String StatusTemplate(int Id) {
  // Number 18's template is the bare placeholder, so StatusText(18, T) returns T unchanged.
  // Numbers 913 and 917 share the same wording.
  static const std::pair<int, const wchar_t*> table[] = {
      {18, L"%s"},
      {908, L"Incomplete download : %s"},
      {909, L"Download update file : "},
      {910, L"Download update files ?"},
      {911, L"Shutdown application to update executable files ?"},
      {912, L"Equal source and target files : %s"},
      {913, L"File not found : %s"},
      {914, L"Zero length source file : %s"},
      {915, L"Download : %s"},
      {916, L"Http status : %s"},
      {917, L"File not found : %s"},
      {918, L"Checking for Internet connection"},
      {919, L"Prompt to open new Internet connection"},
      {920, L"Opening Internet connection"},
      {921, L"Found open Internet connection"},
      {922, L"Cannot open Internet connection"},
      {923, L"Connect to host : %s"},
      {924, L"Cannot connect to FTP host : %s"},
      {925, L"Update control file not found"},
      {926, L"Update control file found"},
      {927, L"Invalid signature in update control file"},
      {928, L"Date based update found"},
      {929, L"New version found : %s"},
      {930, L"No new version found"},
      {931, L"Checksum based update found"},
      {932, L"File size based update found"},
      {933, L"Version based update found"},
      {934, L"Found message instruction"},
      {935, L"Found HTML dialog instruction"},
      {936, L"Found query instruction"},
      {937, L"Found whatsnew instruction"},
      {938, L"Whatsnew not accepted"},
      {939, L"Found license agreement instruction"},
      {940, L"License agreement not accepted"},
      {941, L"Found URL redirection instruction"},
      {942, L"Found URL show instruction"},
      {943, L"Found file update instruction"},
      {944, L"Version check : %s"},
      {945, L"Download update : %s"},
      {946, L"Cannot download update file : %s"},
      {947, L"Error decompressing CAB file : %s"},
      {948, L"Finished processing update control file"},
      {949, L"Closed Internet connection"},
      {950, L"Failed to spawn updater process : %s"},
      {951, L"Cannot connect to server for post"},
      {952, L"Cannot access resource for post"},
      {953, L"Dialup failed"},
      {954, L"Closed FTP connection"},
      {955, L"Disconnect dialup"},
      {956, L"Authentication cancelled"},
      {957, L"Authentication failed"},
      {958, L"Spawn %s"},
      {959, L"Restart app in directory : %s"},
      {960, L"Threaded update execution done"},
      {961, L"Restart after threaded update"},
      {962, L"Found application component : %s"},
      {963, L"Start NetUpdate process with version : %s"},
      {964, L"NetUpdate process cancelled"},
      {965, L"Extract CAB file : %s"},
      {966, L"OS version : %s"},
      {967, L"IE version : %s"},
      {968, L"Start update : %s ---------------------------"},
      {969, L"Compiler : %s"},
      {970, L"Installed IDEs : %s"},
      {971, L"Processing file : %s"},
      {972, L"Cannot delete file : %s"},
      {973, L"Cannot rename file : %s"},
      {974, L"Change FTP directory to : %s"},
      {975, L"Cannot change FTP directory to : %s"},
      {976, L"System error : %s"},
      {977, L"Downloading : %s"},
      {978, L"Downloading..."},
      {979, L"Check versions"},
      {980, L"Refused path outside the application and temp folders : %s"},
      {981, L"Patch not applied : %s"},
      {982, L"Download does not match the listed size or checksum : %s"},
      {983, L"The update could not be handed over to the updater and was not installed. This version keeps "
            L"running; the downloaded files were removed."},
  };
  // Walks the table front to back and returns the text of the matching number; since each number
  // appears once, the first match is the only one.
  for (const auto& e : table)
    if (e.first == Id) return e.second;
  // An unknown number gives an empty String rather than an error, and StatusText then drops the
  // caller's text as well.
  return String();
}

String StatusText(int Id, const String& Text) {
  String t = StatusTemplate(Id);
  // Only the first "%s" is filled; each template holds at most one. The replacement happens once
  // after the search, so a "%s" inside Text stays as it is. For example, StatusText(915, L"a.cab")
  // finds "%s" at 11 and gives "Download : a.cab". StatusText(930, L"x") finds no placeholder and
  // gives "No new version found".
  size_t p = t.find(L"%s");
  if (p != String::npos) t.replace(p, 2, Text);
  return t;
}
