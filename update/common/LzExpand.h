// Expansion of files compressed in the system's LZ format (as the
// compress tool writes them: "SZDD" files whose name ends in "_").
#pragma once

#include <cstdint>

#include "base/Types.h"

// The length of the expanded data that an LZ file's header (its first 14
// bytes) states; false when Header is no whole LZ header.
bool LZStatedLength(const void* Header, size_t Size, uint32_t& Length);

// Expands FileName in place: the expanded file gets the name that the
// compressed file's header records (in the same folder). It is written
// beside that name under a temp name, its length is checked against the
// length the header states, and only then it is renamed over a file of
// that name. The compressed file is deleted afterwards unless
// KeepCompressed. A file that is not compressed is left as it is and its
// own name returned. On failure (a cut or corrupt compressed file, a target
// that cannot be written or replaced) the old file and the compressed file
// stay as they were, no temp file is left, and the answer is empty.
String LZExpandFile(const String& FileName, bool KeepCompressed = false);
