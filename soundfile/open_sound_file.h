#pragma once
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
// The prompt itself: a centred choice box.
int AskMultiChunkChoice(int verdict);

// Makes the named file the working file, asking first when it is a multi-chunk VOC file; leaves
// everything as it was when the user cancels. Failures are reported.
void OpenSoundFile(const std::string& name);
// The same with the prompt's answer coming from decide.
void OpenSoundFileWith(const std::string& name, const MultiChunkDecision& decide);
// Makes a temporary file of this run that holds unsaved work (work left by an earlier run) the
// working file: Modified set, no name, so that Save asks for one. False with LastError set when
// it is no file the program can open as it is (nothing is changed then).
bool OpenUnsavedWork(const std::string& path);
