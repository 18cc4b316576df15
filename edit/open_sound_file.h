#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum ProbeVerdict { ProbeOpenNormally = 0, ProbeOneBlock = 1, ProbeMoreBlocks = 2, ProbeTooBig = 3, ProbeCannotExamine = 4 };

// The answers of the multi-chunk prompt; Escape counts as MultiChunkDoNotLoad.
enum MultiChunkChoice { MultiChunkEscape = 0, MultiChunkConvert = 1, MultiChunkLoadAsIs = 2, MultiChunkDoNotLoad = 3 };
// Asked with a ProbeVerdict other than 0; returns a MultiChunkChoice.
using MultiChunkDecision = std::function<int(int verdict)>;

// Whether a file needs the multi-chunk prompt (see ProbeVerdict); sets NewCopyVocExtended.
int ProbeVocFile(const std::string& path);

// The prompt's title for a verdict, and its three choices in order.
std::string MultiChunkPromptText(int verdict);
const std::vector<std::string>& MultiChunkPromptChoices();
// Makes the named file the working file, asking decide first when it is a multi-chunk VOC
// file; leaves everything as it was when the user cancels (ErrNone) or when it fails (the
// ErrorCode to report, also in LastError: 24 the file is gone, or why a conversion failed).
int16_t OpenSoundFileWith(const std::string& name, const MultiChunkDecision& decide);
