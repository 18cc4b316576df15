#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "session/error_codes.h"
#include "soundfile/import.h"

enum ProbeVerdict { ProbeOpenNormally = 0, ProbeOneBlock = 1, ProbeMoreBlocks = 2, ProbeTooBig = 3, ProbeCannotExamine = 4 };

// The answers of the multi-chunk prompt; Escape counts as MultiChunkDoNotLoad.
enum MultiChunkChoice { MultiChunkEscape = 0, MultiChunkConvert = 1, MultiChunkLoadAsIs = 2, MultiChunkDoNotLoad = 3 };
// Asked with a ProbeVerdict other than 0; returns a MultiChunkChoice.
using MultiChunkDecision = std::function<int(int verdict)>;

// What opening a file may ask the user, and where a long conversion shows how far it is.
struct OpenQuestions {
  // The multi-chunk prompt: returns a MultiChunkChoice. loadAsIs is false when the file's
  // format cannot be shown, so that "load it as it is" is not offered.
  std::function<int(int verdict, bool loadAsIs)> multiChunk;
  // The import question, with what the file is: true to convert a copy, with what to take of
  // the file in choice (which stream, which channels).
  std::function<bool(const ImportSource& source, ImportChoice& choice)> import;
  // Tells the user why a file cannot be opened although it is sound (its rate).
  std::function<void(ImportCheck why, const ImportSource& source)> refuse;
  ConversionProgress progress;
};

// Whether a file needs the multi-chunk prompt (see ProbeVerdict); sets NewCopyVocExtended.
int ProbeVocFile(const std::string& path);

// The prompt's title for a verdict, and its three choices in order.
std::string MultiChunkPromptText(int verdict);
const std::vector<std::string>& MultiChunkPromptChoices();
// Makes the named file the working file: as it is when the driver takes it; after the
// multi-chunk prompt for a VOC block structure it refuses; through the import question for any
// other file libsndfile or FFmpeg reads. A file whose rate the program cannot play and edit is
// refused with the reason. A file that is not loaded leaves everything as it was (the
// multi-chunk prompt's cancel empties DisplayName). Returns ErrorCode::None when the file was
// loaded or the user said no or stopped a conversion, otherwise the ErrorCode to report (also
// in LastError): 24 the file is gone, 28 it is no sound file at all, or why a conversion
// failed.
ErrorCode OpenSoundFileWith(const std::string& name, const OpenQuestions& questions);
// The same with only the multi-chunk prompt answered by decide (imports are declined).
ErrorCode OpenSoundFileWith(const std::string& name, const MultiChunkDecision& decide);
// Makes a temporary file of this run that holds unsaved work (work an earlier run left) the
// working file: Modified set and no name, so that Save asks for one. ErrorCode::None, or (also
// in LastError, nothing changed) ErrorCode::CorruptFile when it is no file the program opens as
// it is.
ErrorCode OpenUnsavedWork(const std::string& path);
