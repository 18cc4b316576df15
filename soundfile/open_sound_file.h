#pragma once
#include <string>

enum ProbeVerdict { ProbeOpenNormally = 0, ProbeOneBlock = 1, ProbeMoreBlocks = 2, ProbeTooBig = 3, ProbeCannotExamine = 4 };

// Whether a file needs the multi-chunk prompt (see ProbeVerdict); sets NewCopyVocExtended.
int ProbeVocFile(const std::string& path);
// Makes the named file the working file, asking first when it is a multi-chunk VOC file; leaves
// everything as it was when the user cancels. Failures are reported.
void OpenSoundFile(const std::string& name);
