#pragma once
#include <string>

// Converts the multi-chunk VOC file named by path (NewCopyPath) into a one-block extended VOC
// file in TempDir. On success NewCopyPath names the new file and NewCopyVocExtended is 1; on
// failure NewCopyPath is put back, LastError says why and nothing is left behind.
bool ConvertMultiChunkVoc(std::string& path, int verdict);
