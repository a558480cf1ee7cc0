/*
 * Expands files in the system's LZ format with the LZ functions of lzexpand.h. LZExpandFile takes
 * the target name from GetExpandedNameW and keeps it in the compressed file's folder. It reads the
 * expected length through ReadStatedLength and LZStatedLength, has ExpandInto copy the data into a
 * temp file beside the target, and renames that over the target only when the lengths agree.
 */
#include "update/common/LzExpand.h"

#include <lzexpand.h>

#include <cstring>
#include <vector>

#include "base/FileUtils.h"
#include "update/common/FileReplace.h"
#include "update/common/UpdatePaths.h"

namespace {

// A header is 14 bytes: the eight magic bytes below come first, and the stated length fills its
// last four.
constexpr size_t kHeaderSize = 14;
constexpr INT kBlock = 32 * 1024;
const unsigned char kMagic[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};

// The stated length of the file's header; false when it has none.
bool ReadStatedLength(const String& FileName, uint32_t& Length) {
  HANDLE h = CreateFileW(FileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  unsigned char header[kHeaderSize];
  DWORD got = 0;
  bool ok = ReadFile(h, header, sizeof header, &got, nullptr) && LZStatedLength(header, got, Length);
  CloseHandle(h);
  return ok;
}

// Expands the open LZ file Source into Out; true when exactly Length bytes
// came (a cut file gives fewer, trailing garbage more).
bool ExpandInto(INT Source, HANDLE Out, uint32_t Length) {
  std::vector<char> buf(kBlock);
  uint64_t total = 0;
  for (;;) {
    INT got = LZRead(Source, buf.data(), kBlock);
    if (got < 0) return false;
    if (got == 0) break;
    total += static_cast<uint64_t>(got);
    // This check comes before each write, so the temp file never grows past Length: trailing
    // garbage fails on the first block that overshoots.
    if (total > Length) return false;
    DWORD put = 0;
    if (!WriteFile(Out, buf.data(), static_cast<DWORD>(got), &put, nullptr) || put != static_cast<DWORD>(got))
      return false;
  }
  LARGE_INTEGER written{};
  // Fewer bytes, as from a cut file, fail here, and the size on disk must match as well.
  return total == Length && GetFileSizeEx(Out, &written) && static_cast<uint64_t>(written.QuadPart) == Length;
}

}  // namespace

bool LZStatedLength(const void* Header, size_t Size, uint32_t& Length) {
  if (!Header || Size < kHeaderSize) return false;
  const auto* h = static_cast<const unsigned char*>(Header);
  if (std::memcmp(h, kMagic, sizeof kMagic) != 0) return false;
  // The length is stored little-endian: bytes 10 to 13 holding 00 10 00 00 (hex) give 4096.
  Length = static_cast<uint32_t>(h[10]) | static_cast<uint32_t>(h[11]) << 8 | static_cast<uint32_t>(h[12]) << 16 |
           static_cast<uint32_t>(h[13]) << 24;
  return true;
}

String LZExpandFile(const String& FileName, bool KeepCompressed) {
  wchar_t expanded[MAX_PATH * 2] = L"";
  // A name of MAX_PATH characters or more is refused before the call, and any answer but 1 from
  // GetExpandedNameW counts as failure.
  if (FileName.size() >= MAX_PATH || GetExpandedNameW(const_cast<LPWSTR>(FileName.c_str()), expanded) != 1)
    return String();
  String target = expanded;
  // The recorded name stays in the compressed file's folder.
  if (ExtractFilePath(target) != ExtractFilePath(FileName)) target = ExtractFilePath(FileName) + ExtractFileName(target);
  // An expanded name equal to the file's own, ignoring case, leaves nothing to expand.
  if (SameText(target, FileName)) return FileName;
  // The header's last character may not turn the name into a stream or a
  // device.
  if (!IsPlainFileName(ExtractFileName(target))) return String();
  uint32_t length = 0;
  if (!ReadStatedLength(FileName, length)) return String();
  OFSTRUCT ofs{};
  INT src = LZOpenFileW(const_cast<LPWSTR>(FileName.c_str()), &ofs, OF_READ);
  if (src < 0) return String();
  // The temp file lies in the target's folder, so the rename stays within that folder; an empty
  // name skips the expansion and leaves whole false.
  String temp = NewTempFile(ExtractFilePath(target));
  bool whole = false;
  if (!temp.empty()) {
    HANDLE out = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out != INVALID_HANDLE_VALUE) {
      whole = ExpandInto(src, out, length);
      CloseHandle(out);
    }
  }
  LZClose(src);
  // Any failure, a failed rename included, removes the temp file before the empty answer.
  if (!whole || !RenameOver(temp, target)) {
    if (!temp.empty()) DeleteFileW(temp.c_str());
    return String();
  }
  // The compressed file goes only after the target is in place; the outcome of this delete is not
  // checked.
  if (!KeepCompressed) DeleteFileW(FileName.c_str());
  return target;
}
