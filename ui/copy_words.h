#pragma once
// A converted copy in words: what its original is (the import question), what the copy keeps
// and drops of it (the import question, and the question before the copy replaces its
// original), and what the copy is (the status panel's title).
#include <string>

#include "session/import_source.h"

// "mono", "stereo", "6 channels".
std::string ChannelWords(int channels);
// "24-bit PCM WAV, 48000 Hz, stereo, with a title": the stream's format and what else the file
// holds.
std::string SourceFormatWords(const ImportSource& source, const SourceStream& stream);
// What a copy drops of the file besides its sound ("the title and the other audio streams");
// empty when nothing.
std::string CopyDropsWords(const ImportSource& source);
// What a copy of the stream keeps and drops, one sentence: "A copy keeps its sound exactly, but
// not the title." (subject "A copy", or "This copy" for one that has been made). Of a file of
// several streams, the other streams too.
std::string CopyKeepsWords(const ImportSource& source, const ImportChoice& choice, const std::string& subject = "A copy");
// What the copy is, for the title ("channels 1+2 of 4", "stereo mix of 6 channels"); empty when
// it took the file's one stream as it is.
std::string CopyNoteWords(const CopyOrigin& origin);
// Rows of at most width cells, broken at blanks.
std::string WrapWords(const std::string& text, size_t width);
