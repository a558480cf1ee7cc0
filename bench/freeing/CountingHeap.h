// The freeing benchmarks' heap: operator new and delete of the program
// count the bytes handed out and not yet taken back.
#pragma once

// The bytes that operator new has handed out and not yet taken back.
long long LiveHeapBytes();
// The most that LiveHeapBytes reached since the last ResetPeakHeapBytes.
long long PeakHeapBytes();
void ResetPeakHeapBytes();
