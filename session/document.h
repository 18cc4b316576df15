#pragma once
// The working document: the working file and its undo file, what they are called, whether they
// hold unsaved work, their figures and header layout. Every room reads it through
// WorkingDocument(); only the rules that change it (commit and undo, the new copy and the
// conversions that make one, New, open, save, the file's figures and the working format's
// checks) write it, through session/document_rules.h.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/layouts/sound_header.h"
#include "session/import_source.h"

struct FileInfoRecord {
  int64_t fileSize = 0;     // bytes on disk
  int32_t sampleCount = 0;  // frames in the data part, never negative, at most INT32_MAX
  int64_t allFrames = 0;    // the same without the limit (a WAV file may hold more)
  uint32_t seconds = 0;     // 0xFFFF: no duration can be worked out (wider than 16 bits so
                            // that the longest files still show their length)
  uint8_t hundredths = 0;
};

struct Document {
  std::string DisplayName;
  std::string WorkingFilePath;
  std::string UndoFilePath;
  // The new working copy an edit builds, and its layout flags, until it becomes the working file.
  std::string NewCopyPath;
  int16_t NewCopyVocExtended = 0;
  int16_t NewCopyMultiChunk = 0;
  FileInfoRecord FileInfo;
  std::unique_ptr<SoundHeader> WorkingHeader;  // the header layout of the working file

  int16_t Modified = 0;
  int16_t UndoAvailable = 0;
  uint8_t KeepWorkingFile = 0;
  uint8_t KeepUndoFile = 0;
  int16_t WorkingMultiChunk = 0;
  int16_t WorkingVocExtended = 0;
  int16_t UndoVocExtended = 0;
  int16_t UndoMultiChunk = 0;
  // The working file's header names a rate outside the valid range (it is shown as 11025 Hz):
  // edits are refused so that no header is written at another rate. Set by CheckSampleRate.
  int16_t WorkingRateInvalid = 0;
  // The working file is a converted copy that may hold less than the file DisplayName names
  // (an import): Save asks for the name first, with DisplayName filled in.
  int16_t SaveAsFirst = 0;
  // DisplayName and SaveAsFirst of the undo file: Undo brings them back with it, so that Save
  // never writes one file's sound under another file's name.
  std::string UndoDisplayName;
  int16_t UndoSaveAsFirst = 0;
  // Whether the undo file's state differs from what its name holds on disk: Undo brings it back
  // as Modified, so that Exit asks before that state is lost.
  int16_t UndoModified = 0;
  // The file a converted copy was made from and what it took of it (for the title, and the
  // question before the copy replaces that file); its path is empty for any other working file.
  // It stays with the copy through its edits, goes with it to the undo file and comes back.
  CopyOrigin ConvertedFrom;
  CopyOrigin UndoConvertedFrom;
};

const Document& WorkingDocument();
