#include "update/common/Cabinet.h"

#include <fdi.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "base/FileUtils.h"
#include "update/common/FileReplace.h"
#include "update/common/UpdatePaths.h"

namespace {

using FDICreateFn = HFDI(DIAMONDAPI*)(PFNALLOC, PFNFREE, PFNOPEN, PFNREAD, PFNWRITE, PFNCLOSE, PFNSEEK, int, PERF);
using FDIIsCabinetFn = BOOL(DIAMONDAPI*)(HFDI, INT_PTR, PFDICABINETINFO);
using FDICopyFn = BOOL(DIAMONDAPI*)(HFDI, char*, char*, int, PFNFDINOTIFY, PFNFDIDECRYPT, void*);
using FDIDestroyFn = BOOL(DIAMONDAPI*)(HFDI);

// A file being extracted: written under a temp name beside its target and
// renamed over it once it is whole.
struct TPendingFile {
  INT_PTR Handle;
  String Temp;
  String Target;
  int64_t Size;
};

// The extraction under way (one at a time).
struct TExtraction {
  String TargetDir;
  bool Extracting = false;
  bool NoTarget = false;
  bool Failed = false;
  // A stored name that would leave the target was not extracted.
  bool Skipped = false;
  std::vector<TPendingFile> Pending;
  // Files that have come whole and wait under their temp names (first)
  // for the end of the cabinet.
  std::vector<std::pair<String, String>> Ready;
};
TExtraction gState;
std::mutex gLock;

// The index of the pending file written through Handle, or -1.
int PendingIndex(INT_PTR Handle) {
  for (size_t i = 0; i < gState.Pending.size(); ++i)
    if (gState.Pending[i].Handle == Handle) return static_cast<int>(i);
  return -1;
}

// Takes the pending file at Index out of the list and closes it; with
// Finished and its whole length it waits among the ready files for the end
// of the cabinet, otherwise its temp file goes. True when it came whole.
bool FinishPending(int Index, bool Finished) {
  TPendingFile p = gState.Pending[static_cast<size_t>(Index)];
  gState.Pending.erase(gState.Pending.begin() + Index);
  HANDLE h = reinterpret_cast<HANDLE>(p.Handle);
  LARGE_INTEGER written{};
  bool whole = Finished && GetFileSizeEx(h, &written) && written.QuadPart == p.Size;
  CloseHandle(h);
  if (whole) {
    gState.Ready.emplace_back(p.Temp, p.Target);
    return true;
  }
  DeleteFileW(p.Temp.c_str());
  return false;
}

// Once the whole cabinet has come (Whole), the ready files replace their
// targets all together (and when one target cannot be replaced,
// RenameAllOver puts every target back and deletes what it did not place);
// otherwise they go and every target stays as it was. True when every file
// is in place.
bool PlaceReadyFiles(bool Whole) {
  std::vector<std::pair<String, String>> files;
  files.swap(gState.Ready);
  if (Whole) return RenameAllOver(files);
  for (const auto& f : files) DeleteFileW(f.first.c_str());
  return false;
}

FNALLOC(Alloc) { return HeapAlloc(GetProcessHeap(), 0, cb); }
FNFREE(Free) { HeapFree(GetProcessHeap(), 0, pv); }

// FDI hands names in the ANSI code page (or UTF-8 where the cabinet says
// so); the files are opened with their wide names.
String NameFromFdi(const char* Name, bool Utf8) { return AnsiToWide(Name ? Name : "", Utf8 ? CP_UTF8 : CP_ACP); }

INT_PTR OpenHandle(const String& Name, int Flags) {
  DWORD access = GENERIC_READ, disposition = OPEN_EXISTING;
  if ((Flags & 3) == 1) access = GENERIC_WRITE;
  if ((Flags & 3) == 2) access = GENERIC_READ | GENERIC_WRITE;
  if (Flags & 0x0100) disposition = (Flags & 0x0200) ? CREATE_ALWAYS : OPEN_ALWAYS;  // _O_CREAT, _O_TRUNC
  HANDLE h = CreateFileW(Name.c_str(), access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  return h == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<INT_PTR>(h);
}

FNOPEN(Open) { return OpenHandle(NameFromFdi(pszFile, false), oflag); }

FNREAD(Read) {
  DWORD got = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(hf), pv, cb, &got, nullptr)) return static_cast<UINT>(-1);
  return got;
}

FNWRITE(Write) {
  DWORD put = 0;
  if (!WriteFile(reinterpret_cast<HANDLE>(hf), pv, cb, &put, nullptr)) return static_cast<UINT>(-1);
  return put;
}

// FDI closes a file it was writing itself only when the cabinet broke off:
// that file is not whole and replaces nothing.
FNCLOSE(Close) {
  if (int i = PendingIndex(hf); i >= 0) {
    gState.Failed = true;
    FinishPending(i, false);
    return 0;
  }
  return CloseHandle(reinterpret_cast<HANDLE>(hf)) ? 0 : -1;
}

FNSEEK(Seek) {
  DWORD r = SetFilePointer(reinterpret_cast<HANDLE>(hf), dist, nullptr, static_cast<DWORD>(seektype));
  return r == INVALID_SET_FILE_POINTER ? -1 : static_cast<long>(r);
}

// The stored date and time as the file's last write time, taken as local
// time; 0 and 0 mean now.
void SetStoredTime(HANDLE File, USHORT Date, USHORT Time) {
  FILETIME utc;
  if (Date == 0 && Time == 0) {
    GetSystemTimeAsFileTime(&utc);
  } else {
    FILETIME local;
    if (!DosDateTimeToFileTime(Date, Time, &local) || !LocalFileTimeToFileTime(&local, &utc)) return;
  }
  SetFileTime(File, nullptr, nullptr, &utc);
}

FNFDINOTIFY(Notify) {
  switch (fdint) {
    case fdintCOPY_FILE: {
      if (!gState.Extracting) return 0;
      String stored = StringReplaceAll(NameFromFdi(pfdin->psz1, (pfdin->attribs & _A_NAME_IS_UTF) != 0), L"/", L"\\");
      if (!IsSafeRelativePath(stored)) {
        gState.Skipped = true;
        return 0;  // skipped
      }
      String base = gState.NoTarget ? IncludeTrailingPathDelimiter(GetCurrentDir()) : gState.TargetDir;
      String target = base + stored;
      String folder = ExtractFilePath(target);
      if (!folder.empty() && !DirectoryExists(folder) && !ForceDirectories(folder)) return -1;
      // The file is written beside its target; the target stays as it is
      // until the whole file has come.
      String temp = NewTempFile(folder);
      if (temp.empty()) return -1;
      INT_PTR h = OpenHandle(temp, 0x0301 /* write, create, truncate */);
      if (h == -1) {
        DeleteFileW(temp.c_str());
        return -1;
      }
      gState.Pending.push_back({h, temp, target, static_cast<int64_t>(pfdin->cb)});
      return h;
    }
    case fdintCLOSE_FILE_INFO: {
      if (!gState.Extracting) return TRUE;
      int i = PendingIndex(pfdin->hf);
      if (i < 0) return FALSE;
      SetStoredTime(reinterpret_cast<HANDLE>(pfdin->hf), pfdin->date, pfdin->time);
      if (!FinishPending(i, true)) gState.Failed = true;
      return TRUE;
    }
    default:
      return 0;
  }
}

// Reads Size bytes at Offset of an open file; false when they are not all
// there.
bool ReadAt(HANDLE File, uint32_t Offset, void* Buffer, DWORD Size) {
  LARGE_INTEGER at{};
  at.QuadPart = Offset;
  DWORD got = 0;
  return SetFilePointerEx(File, at, nullptr, FILE_BEGIN) && ReadFile(File, Buffer, Size, &got, nullptr) && got == Size;
}

uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const unsigned char* p) { return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | uint32_t{p[3]} << 24; }

// Skips a name of at most 256 bytes and its ending zero at Offset.
bool SkipName(HANDLE File, uint32_t& Offset, uint32_t End) {
  unsigned char c = 1;
  for (int n = 0; n <= 256; ++n) {
    if (Offset >= End || !ReadAt(File, Offset++, &c, 1)) return false;
    if (c == 0) return n > 0;
  }
  return false;
}

// Whether the data blocks of a folder (Count blocks from Offset, each with
// Extra reserved bytes after its header) that lie within the file's first
// Length bytes fit the system's cabinet library, which trusts their sizes: each
// holds at most 32 KiB once expanded and at least one byte (no block
// continued in another cabinet), at most the library's input buffer
// compressed, and a stored block as many bytes as it expands to. Blocks cut
// off by the end of the file are left to the library, which stops at a
// short read.
bool DataBlocksFit(HANDLE File, uint32_t Offset, uint16_t Count, uint16_t Compression, uint32_t Extra,
                   uint32_t Length) {
  constexpr uint32_t kBlockMax = 32768, kInputMax = kBlockMax + 6144;
  uint64_t at = Offset;
  for (uint16_t i = 0; i < Count; ++i) {
    if (at + 8 > Length) return true;
    unsigned char b[8];
    if (!ReadAt(File, static_cast<uint32_t>(at), b, sizeof b)) return true;
    const uint16_t packed = U16(b + 4), expanded = U16(b + 6);
    if (expanded == 0 || expanded > kBlockMax || packed > kInputMax) return false;
    if (Compression == 0 && packed != expanded) return false;
    at += 8 + Extra + packed;
  }
  return true;
}

// Whether the MSZIP blocks of a folder (as for DataBlocksFit) that lie
// whole within the file's first Length bytes decode: each is "CK" and a
// deflate stream that, with the folder's earlier output as its history,
// gives exactly the bytes its header states. The library's decoder trusts
// the stream and writes past its buffer on some that do not.
bool MszipBlocksDecode(HANDLE File, uint32_t Offset, uint16_t Count, uint32_t Extra, uint32_t Length) {
  constexpr size_t kHistory = 32768;
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  std::vector<unsigned char> in, out, history;
  bool ok = true;
  uint64_t at = Offset;
  for (uint16_t i = 0; ok && i < Count; ++i) {
    unsigned char b[8];
    if (at + 8 > Length || !ReadAt(File, static_cast<uint32_t>(at), b, sizeof b)) break;
    const uint16_t packed = U16(b + 4), expanded = U16(b + 6);
    const uint64_t data = at + 8 + Extra;
    // A block cut off by the end is left to the library's short read.
    if (data + packed > Length) break;
    in.resize(packed);
    ok = packed >= 2 && ReadAt(File, static_cast<uint32_t>(data), in.data(), packed) && in[0] == 'C' && in[1] == 'K';
    if (!ok) break;
    out.resize(expanded);
    ok = inflateReset(&z) == Z_OK &&
         (history.empty() ||
          inflateSetDictionary(&z, history.data(), static_cast<uInt>(history.size())) == Z_OK);
    if (!ok) break;
    z.next_in = in.data() + 2;
    z.avail_in = packed - 2u;
    z.next_out = out.data();
    z.avail_out = expanded;
    ok = inflate(&z, Z_FINISH) == Z_STREAM_END && z.avail_out == 0;
    history.insert(history.end(), out.begin(), out.end());
    if (history.size() > kHistory) history.erase(history.begin(), history.end() - kHistory);
    at = data + packed;
  }
  inflateEnd(&z);
  return ok;
}

// Whether the cabinet's header and its folder and file entries hold
// together: one cabinet (version 1) whose entries lie within its length,
// at least one folder, every file in one of its folders (none continued
// from or into another cabinet), stored, MSZIP or LZX data, data blocks of
// sizes the library can take and MSZIP data that decodes. The system's
// cabinet library trusts these and breaks on some that do not.
bool EntriesHoldTogether(const String& CabFile) {
  HANDLE h = CreateFileW(CabFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = [&] {
    LARGE_INTEGER size{};
    unsigned char hd[36];
    if (!GetFileSizeEx(h, &size) || !ReadAt(h, 0, hd, sizeof hd) || std::memcmp(hd, "MSCF", 4) != 0) return false;
    const uint32_t length = U32(hd + 8), coffFiles = U32(hd + 16);
    const uint16_t folders = U16(hd + 26), files = U16(hd + 28), flags = U16(hd + 30);
    if (length > size.QuadPart || length < sizeof hd || hd[25] != 1 || folders == 0 || files == 0) return false;
    if (flags & ~0x0007u) return false;
    uint32_t at = sizeof hd;
    uint32_t folderExtra = 0, blockExtra = 0;
    if (flags & 0x0004) {  // reserved areas
      unsigned char r[4];
      if (!ReadAt(h, at, r, sizeof r)) return false;
      at += 4 + U16(r);
      folderExtra = r[2];
      blockExtra = r[3];
    }
    if (flags & 0x0001)  // the previous cabinet's and disk's names
      if (!SkipName(h, at, length) || !SkipName(h, at, length)) return false;
    if (flags & 0x0002)  // the next cabinet's and disk's names
      if (!SkipName(h, at, length) || !SkipName(h, at, length)) return false;
    for (uint16_t i = 0; i < folders; ++i, at += 8 + folderExtra) {
      unsigned char f[8];
      if (at > length || !ReadAt(h, at, f, sizeof f)) return false;
      // Stored, MSZIP or LZX: the library's Quantum decoder breaks on
      // damaged data, and what it decodes cannot be checked here first.
      const uint16_t compression = U16(f + 6) & 0x000F;
      if (U32(f) >= length || compression == 2 || compression > 3) return false;
      // The library reads blocks to the end of the file, whatever length
      // the header states.
      const uint32_t end = static_cast<uint32_t>(std::min<int64_t>(size.QuadPart, UINT32_MAX));
      if (!DataBlocksFit(h, U32(f), U16(f + 4), compression, blockExtra, end)) return false;
      if (compression == 1 && !MszipBlocksDecode(h, U32(f), U16(f + 4), blockExtra, end)) return false;
    }
    if (at > length || coffFiles < at || coffFiles >= length) return false;
    at = coffFiles;
    for (uint16_t i = 0; i < files; ++i) {
      unsigned char f[16];
      if (!ReadAt(h, at, f, sizeof f)) return false;
      if (U16(f + 8) >= folders) return false;
      at += sizeof f;
      if (!SkipName(h, at, length)) return false;
    }
    return true;
  }();
  CloseHandle(h);
  return ok;
}

// The cabinet's path as FDI wants it: ANSI, with a short form when the
// long one does not survive the code page.
std::string AnsiPath(const String& Path) {
  std::string a = WideToAnsi(Path);
  if (AnsiToWide(a) == Path) return a;
  wchar_t shortPath[MAX_PATH * 2];
  DWORD n = GetShortPathNameW(Path.c_str(), shortPath, MAX_PATH * 2);
  if (n == 0 || n >= MAX_PATH * 2) return std::string();
  return WideToAnsi(String(shortPath, n));
}

}  // namespace

int ExtractCabinet(const String& CabFile, const String& TargetDir) {
  HANDLE probe = CreateFileW(CabFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return -1;
  CloseHandle(probe);
  HMODULE lib = LoadLibraryW(L"cabinet.dll");
  if (!lib) return -1;
  std::lock_guard<std::mutex> lock(gLock);
  auto create = reinterpret_cast<FDICreateFn>(GetProcAddress(lib, "FDICreate"));
  auto isCabinet = reinterpret_cast<FDIIsCabinetFn>(GetProcAddress(lib, "FDIIsCabinet"));
  auto copy = reinterpret_cast<FDICopyFn>(GetProcAddress(lib, "FDICopy"));
  auto destroy = reinterpret_cast<FDIDestroyFn>(GetProcAddress(lib, "FDIDestroy"));
  int result = -1;
  std::string full = AnsiPath(ExpandFileName(CabFile));
  if (create && isCabinet && copy && destroy && !full.empty()) {
    gState = TExtraction{TargetDir.empty() ? String() : IncludeTrailingPathDelimiter(TargetDir)};
    ERF erf{};
    HFDI fdi = create(Alloc, Free, Open, Read, Write, Close, Seek, cpu80386, &erf);
    if (fdi) {
      INT_PTR h = OpenHandle(ExpandFileName(CabFile), 0);
      FDICABINETINFO info{};
      bool cabinet = h != -1 && EntriesHoldTogether(ExpandFileName(CabFile)) && isCabinet(fdi, h, &info);
      if (h != -1) CloseHandle(reinterpret_cast<HANDLE>(h));
      if (cabinet) {
        gState.Extracting = true;
        gState.NoTarget = TargetDir.empty();
        size_t slash = full.find_last_of('\\');
        std::string name = full.substr(slash + 1);
        std::string folder = full.substr(0, slash + 1);
        bool copied = copy(fdi, name.data(), folder.data(), 0, Notify, nullptr, nullptr) != 0;
        gState.Extracting = false;
        bool destroyed = destroy(fdi) != 0;
        // Files that FDI left open when the cabinet broke off.
        bool unfinished = !gState.Pending.empty();
        while (!gState.Pending.empty()) FinishPending(0, false);
        // A broken cabinet, or one with a name that was refused, replaces
        // none of the files it holds.
        bool placed = PlaceReadyFiles(copied && destroyed && !gState.Failed && !unfinished && !gState.Skipped);
        result = placed ? 0 : -1;
      } else {
        destroy(fdi);
      }
    }
    gState = TExtraction{};
  }
  FreeLibrary(lib);
  return result;
}
