// The version check: whether the control file offers something newer, how
// one local file compares, and which listed files remain to download.
#include "base/FileUtils.h"
#include "base/FormatSettings.h"
#include "base/MemIniFile.h"
#include "update/NetUpdate.h"
#include "update/UpdateStatus.h"
#include "update/VersionCheck.h"

using namespace UpdateStatus;

int TNetUpdate::DoVersionCheck() {
  // Results are VersionCheckResult values, and NothingNew is also the fallback handed to RunStep.
  // Each later check may set the result only while it is still NothingNew; the custom validation
  // at the end is the one step that overwrites it either way.
  return RunStep<int>(VersionCheckResult::NothingNew, [&]() -> int {
    auto ini = ControlFile();
    int result = VersionCheckResult::NothingNew;
    // Literal backslash-n pairs in the control file's description become carriage returns, so a
    // description written as Fixes\nMore shows as two lines in the wizard's label.
    FUpdateDescription = StringReplaceAll(ini->ReadString(L"update", L"descr", L""), L"\\n", L"\r");
    String date = ini->ReadString(L"update", L"date", L"");
    // A non-empty date makes this a date check. The new date, with its optional time, is compared
    // with the current date from UpdateDateGet, and a new date equal to or older than the current
    // one counts as nothing new.
    if (!date.empty()) {
      DoStatus(DateBased, L"", 3, 0);
      FNewVersionDate = StrToUpdateDate(date, ini->ReadString(L"update", L"time", L""));
      FDateCheckFile = ExpandPrefixes(ini->ReadString(L"update", L"localversion", L""));
      FCurVersionDate = UpdateDateGet();
      if (FCurVersionDate >= FNewVersionDate) {
        DoStatus(NoNewVersion, L"", 4, 0);
      } else {
        DoStatus(NewVersionFound, FormatDateTime(FormatSettings().ShortDateFormat, FNewVersionDate), 5, 0);
        result = VersionCheckResult::NewerByDate;
      }
    }
    // The unconditional key counts only when the date check found nothing. Once it applies, the
    // result is no longer NothingNew, so the version path below is skipped.
    if (!ini->ReadString(L"update", L"unconditional", L"").empty() && result == VersionCheckResult::NothingNew)
      result = VersionCheckResult::Unconditional;
    if (result == VersionCheckResult::NothingNew) {
      String newVersion = ini->ReadString(L"update", L"newversion", L"");
      int newSize = ini->ReadInteger(L"update", L"newsize", 0);
      String localVersion = ExpandPrefixes(ini->ReadString(L"update", L"localversion", L""));
      int newChecksum = ini->ReadInteger(L"update", L"newchecksum", -1);
      // This needs the local file path from localversion plus at least one of a version, a size of
      // 1 or more, or a checksum other than -1. The kind is picked by priority: a checksum wins
      // over a size, and a size over a version string. For example, newsize 0, newchecksum -1 and
      // newversion 2.1 give NewerByVersion.
      if ((!newVersion.empty() || newSize >= 1 || newChecksum != -1) && !localVersion.empty()) {
        if (newChecksum != -1) {
          result = VersionCheckResult::NewerByChecksum;
          DoStatus(ChecksumBased, L"", 3, 0);
        } else if (newSize < 1) {
          result = VersionCheckResult::NewerByVersion;
          DoStatus(VersionBased, L"", 3, 0);
        } else {
          result = VersionCheckResult::NewerBySize;
          DoStatus(SizeBased, L"", 3, 0);
        }
        // CompareVersions takes both strings by reference and, on its version path, rewrites them
        // as formatted version text. The fields set below therefore hold that text rather than the
        // raw keys.
        if (CompareVersions(newVersion, localVersion, newSize, newChecksum)) {
          DoStatus(NewVersionFound, newVersion, 5, 0);
        } else {
          DoStatus(NoNewVersion, L"", 4, 0);
          result = VersionCheckResult::NothingNew;
        }
      }
      FNewVersionInfo = newVersion;
      FCurVersionInfo = localVersion;
    }
    // The handler gets allow preset to whether anything new was found, and it may flip it. After
    // this step the specific kind of result is gone: any accepted result reads AcceptedByCustom.
    if (OnCustomValidate) {
      String msg = ini->ReadString(L"custom", L"validatemsg", L"");
      String param = ini->ReadString(L"custom", L"validateparam", L"");
      bool allow = result != VersionCheckResult::NothingNew;
      OnGui([&] { OnCustomValidate(this, msg, param, allow); });
      result = allow ? VersionCheckResult::AcceptedByCustom : VersionCheckResult::NothingNew;
    }
    return result;
  });
}

bool TNetUpdate::CompareVersions(String& NewVersion, String& LocalVersion, int NewSize, int NewChecksum) {
  // Answers true when the remote item should be fetched. The checks run in a fixed order: empty
  // input, local path, local file, checksum, size, and finally the version words.
  return RunStep<bool>(false, [&]() -> bool {
    DoStatus(CheckVersions, L"", 3, 0);
    // With no version, size or checksum to compare, nothing can show the local copy is current, so
    // the item counts as newer.
    if (NewVersion.empty() && NewSize == 0 && NewChecksum == -1) return true;
    bool always = FVersionCheck == TNetUpdateVersionCheck::vcAlways;
    // Without a local path only vcAlways goes on, and the empty path is then handed to the checks
    // below.
    if (LocalVersion.empty() && !always) return true;
    String path = LocalVersion;
    // A missing local file counts as newer only under vcAlways; otherwise the item is left alone.
    if (!FileExists(path)) return always;
    if (NewChecksum != -1) {
      bool opened = false;
      // FUseCRC32 picks a CRC32 over a plain byte sum. The checksum in the control file must be
      // made the same way, or the compare never agrees.
      int32_t local = FUseCRC32 ? FileChecksum(path, &opened) : FileByteSum(path, &opened);
      DoStatus(UpdateStatus::VersionCheck,
               L"Checksum compare of " + path + L":" + IntToStr(local) + L":" + IntToStr(NewChecksum), 3, 0);
      // A file that cannot be read is never up to date.
      if (!opened) return true;
      // A local sum of zero counts as up to date, whatever the new checksum is.
      if (local == 0) return false;
      return local != NewChecksum;
    }
    if (NewSize >= 1) {
      bool opened = false;
      int32_t local = FileSizeOf(path, &opened);
      if (!opened) return true;
      // A size mismatch counts only when the local file is not empty, or under vcAlways. For
      // example, a local file of 0 bytes against a newsize of 500 gives false unless vcAlways is
      // set.
      return local != NewSize && (local > 0 || always);
    }
    TVersionWords localWords = GetFileVersion(path);
    TVersionWords newWords = ParseVersion(NewVersion);
    String localText = VersionToStr(localWords), newText = VersionToStr(newWords);
    DoStatus(UpdateStatus::VersionCheck,
             L"Version compare of " + path + L":" + localText + L" with " + NewVersion + L":" + newText, 3, 0);
    // A -1 in either word marks a version that could not be read. An unreadable new version never
    // counts as newer.
    if (newWords.MS == -1 || newWords.LS == -1) return false;
    // Under vcAlways an unreadable local version is compared as it stands, so any new MS above -1
    // wins.
    if ((localWords.MS == -1 || localWords.LS == -1) && !always) return false;
    LocalVersion = localText;
    NewVersion = newText;
    // MS decides first and LS only breaks a tie. For example, a new MS of 2 against a local MS of
    // 1 is newer whatever the LS words are.
    return newWords.MS > localWords.MS || (newWords.MS == localWords.MS && newWords.LS > localWords.LS);
  });
}

int TNetUpdate::ProcessFileDetails() {
  return RunStep<int>(-1, [&]() -> int {
    // i advances only past a kept file; a deletion shifts the next file into slot i, so i stays
    // put.
    for (int i = 0; i < FFileList->Count();) {
      TFileDescription* f = FFileList->Items(i);
      String shown = FHideURLInLogFile ? URLtoFile(f->URL()) : f->URL();
      DoStatus(ProcessingFile,
               shown + L"[" + f->LocalVersion() + L",nv=" + f->NewVersion() + L",nd=" + f->NewDate() + L",ns=" +
                   IntToStr(f->NewSize()) + L",nc=" + IntToStr(f->NewCheckSum()) + L"]",
               0, 0);
      bool keep = true;
      // When a file has both a local path and a new date, the date decides. The file is dropped
      // only if it exists and its age is at or after the new date and time; every other file takes
      // the version path below.
      if (!f->LocalVersion().empty() && !f->NewDate().empty()) {
        TDateTime age = 0;
        if (FileExists(f->LocalVersion()) && FileAge(f->LocalVersion(), age) &&
            age >= StrToUpdateDate(f->NewDate(), f->NewTime()))
          keep = false;
      } else {
        // These are copies, because CompareVersions rewrites its string arguments.
        String newVersion = f->NewVersion(), localVersion = f->LocalVersion();
        if (!CompareVersions(newVersion, localVersion, f->NewSize(), f->NewCheckSum())) {
          DoStatus(NoNewVersion, f->NewVersion() + L" removed from update list", 0, 0);
          keep = false;
        } else if (OnFileVersionCheck && !f->NewCustomVer().empty()) {
          bool isNew = true;
          String custom = f->NewCustomVer();
          OnGui([&] { OnFileVersionCheck(this, custom, localVersion, isNew); });
          keep = isNew;
        }
      }
      if (keep)
        ++i;
      else
        FFileList->Delete(i);
    }
    // The handler sees one description per remaining file and may blank some of them. A blank
    // entry drops its file unless the file is mandatory. Deleting from both lists at once keeps i
    // and k on the same file.
    if (OnGetFileList) {
      TStringList list;
      for (int i = 0; i < FFileList->Count(); ++i) list.Add(FFileList->Items(i)->Description());
      OnGui([&] { OnGetFileList(this, &list); });
      for (int i = 0, k = 0; i < FFileList->Count() && k < list.Count();) {
        if (list.Strings(k).empty() && !FFileList->Items(i)->Mandatory()) {
          FFileList->Delete(i);
          list.Delete(k);
        } else {
          ++i;
          ++k;
        }
      }
    }
    // -1 tells the caller that no file remains to download; 0 means some do.
    return FFileList->Count() == 0 ? -1 : 0;
  });
}
