// Sockets before the platform headers that the rest brings.
#include <winsock2.h>
#include <wincrypt.h>

#include "tests/update/UpdateServers.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/FileUtils.h"
#include "tests/support/FileLinks.h"
#include "tools/update/ServerProcess.h"
#include "tools/wine/StartProgram.h"
#include "update/common/UpdatePaths.h"
#include "base/SysUtils.h"

namespace {

// GetEnvironmentVariableW returns 0 when the variable is unset and the needed size, above 4096,
// when it does not fit; both give an empty string.
String Env(const wchar_t* Name) {
  wchar_t buf[4096];
  DWORD n = GetEnvironmentVariableW(Name, buf, 4096);
  return n && n < 4096 ? String(buf, n) : String();
}

}  // namespace

namespace {

// Removes every folder link below Folder, before anything they lead to
// goes (a link of the host whose target is gone is one that wine no
// longer lists).
void RemoveLinksBelow(const String& Folder) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((Folder + L"\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    String name = fd.cFileName;
    if (name == L"." || name == L"..") continue;
    String path = Folder + L"\\" + name;
    // Links are tested before folders because a folder link also carries the directory attribute;
    // this way recursion never follows a link into its target.
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
      RemoveFolderLink(path);
    else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      RemoveLinksBelow(path);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
}

void RemoveFiles(const String& Folder) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((Folder + L"\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      String name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      String path = Folder + L"\\" + name;
      // Depth first: a folder's contents go before the folder itself.
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveFiles(path);
      } else {
        // The read-only attribute is cleared first because DeleteFileW fails on read-only files.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  // A link left leading nowhere by an earlier run keeps the folder.
  if (!RemoveDirectoryW(Folder.c_str()) && GetFileAttributesW(Folder.c_str()) != INVALID_FILE_ATTRIBUTES) {
    RemoveBrokenLinks(Folder);
    RemoveDirectoryW(Folder.c_str());
  }
}

}  // namespace

void RemoveTree(const String& Folder) {
  // Links go first so RemoveFiles never walks through one and deletes the files it leads to.
  RemoveLinksBelow(Folder);
  RemoveFiles(Folder);
}

String BuildFolder() {
  String dir = Env(L"VANTREL_BUILD_DIR");
  // Without the build-folder variable, the folder above the one holding the executable is used.
  if (dir.empty()) return ExcludeTrailingPathDelimiter(ExtractFilePath(GetModuleName(nullptr)) + L"..");
  // A POSIX path is mapped onto the Z: drive, for example "/src/build" becomes "Z:\src\build".
  if (dir[0] == L'/') dir = L"Z:" + StringReplaceAll(dir, L"/", L"\\");
  return ExcludeTrailingPathDelimiter(dir);
}

String TestWorkFolder(const String& Name) {
  String exe = ChangeFileExt(ExtractFileName(GetModuleName(nullptr)), L"");
  String folder = BuildFolder() + L"\\update_work\\" + exe + L"\\" + Name;
  RemoveTree(folder);
  ForceDirectories(folder);
  return folder + L"\\";
}

std::string ReadFileBytes(const String& FileName) {
  // A file that cannot be opened yields an empty stream and so an empty string.
  std::ifstream in(WideToAnsi(FileName), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFileBytes(const String& FileName, const std::string& Bytes) {
  // CREATE_ALWAYS truncates an existing file; if it cannot be opened the call does nothing, and
  // the write's result is not checked.
  HANDLE h = CreateFileW(FileName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD put = 0;
  WriteFile(h, Bytes.data(), static_cast<DWORD>(Bytes.size()), &put, nullptr);
  CloseHandle(h);
}

TUpdateServers& TUpdateServers::Get() {
  // Built on the first call and destroyed at process exit, when the destructor takes the test
  // authority out of the trusted roots again.
  static TUpdateServers servers;
  return servers;
}

TUpdateServers::TUpdateServers() {
  FRoot = TestWorkFolder(L"servers");
  std::map<std::string, std::string> ports;
  // If the servers do not start, every port stays 0 and FReady stays false.
  if (!StartUpdateServers(FRoot, L"", ports)) {
    std::fprintf(stderr, "update servers: they did not start\n");
    return;
  }
  // A missing key reads as an empty string through operator[], and atoi turns it into 0.
  auto port = [&](const char* key) { return std::atoi(ports[key].c_str()); };
  FHttp = port("http");
  FHttps = port("https");
  FUntrusted = port("untrusted");
  FFtp = port("ftp");
  FSilent = port("silent");
  // The authority file's path arrives as UTF-8 POSIX text and is mapped onto Z: with backslashes.
  FCaFile = L"Z:" + StringReplaceAll(AnsiToWide(ports["ca"], CP_UTF8), L"/", L"\\");
  // The servers count as ready only once the test authority is trusted.
  FReady = TrustTestAuthority();
}

TUpdateServers::~TUpdateServers() { DistrustTestAuthority(); }

void TUpdateServers::PutFile(const String& Name, const std::string& Bytes) { WriteFileBytes(FRoot + Name, Bytes); }

void TUpdateServers::RemoveFile(const String& Name) { DeleteFileW((FRoot + Name).c_str()); }

// The build's helper that changes the trusted roots.
bool RunTrustHelper(const String& Verb, const String& File) {
  String helper = BuildFolder() + L"\\tools\\trust_ca.exe";
  // True only when the helper exits with code 0 within 30000 ms.
  return RunProgramToEnd(L"\"" + helper + L"\" " + Verb + L" \"" + File + L"\"", 30000) == 0;
}

bool TUpdateServers::TrustTestAuthority() {
  // FTrusted keeps the authority from being added twice or removed when it was never added.
  if (FTrusted) return true;
  if (FCaFile.empty() || !RunTrustHelper(L"add", FCaFile)) return false;
  FTrusted = true;
  return true;
}

void TUpdateServers::DistrustTestAuthority() {
  if (!FTrusted) return;
  RunTrustHelper(L"remove", FCaFile);
  FTrusted = false;
}

std::string TUpdateServers::Fetch(const String& Path) const {
  // A plain socket to the HTTP port, bypassing the component under test.
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<u_short>(FHttp));
  std::string reply;
  DWORD timeout = 5000;
  // A 5 second receive timeout ends the read loop if the server stops answering.
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    // HTTP/1.0 with Connection: close makes the server close after the reply, so recv returns 0
    // and the loop ends.
    std::string request = "GET " + WideToAnsi(Path) + " HTTP/1.0\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    send(s, request.data(), static_cast<int>(request.size()), 0);
    char buf[4096];
    for (int r; (r = recv(s, buf, sizeof buf, 0)) > 0;) reply.append(buf, static_cast<size_t>(r));
  }
  closesocket(s);
  size_t body = reply.find("\r\n\r\n");
  // Only the body after the blank line is returned; a reply without one, or no reply, gives an
  // empty string.
  return body == std::string::npos ? std::string() : reply.substr(body + 4);
}
