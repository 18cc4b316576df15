#pragma once
// Sizes, sample counts, durations, and the clamped position and selection setters.
#include <cstdint>
#include <string>

#include "session/session_state.h"

// FileInfo seconds of a file whose duration cannot be worked out (silence-compressed VOC).
constexpr uint32_t kNoDuration = 0xFFFF;

// Where the first sample of the working file lies: HeaderSize of WorkingHeader, or the layout
// table for CurrentFormat and WorkingVocExtended while there is no WorkingHeader.
int16_t WorkingDataStart();
// How many samples one stored unit of the working file holds: compression + 1 for a packed VOC
// file (compression 1 to 9), otherwise 1.
int32_t WorkingPackFactor();

// Frames in the data part of a working file of the given size (its terminator already taken
// off); never negative, at most INT32_MAX.
int32_t SamplesFromFileSize(int64_t size);
// The same without the limit: a WAV file may hold more frames than a 32-bit count describes.
int64_t FramesFromFileSize(int64_t size);
// True when the working file holds more frames than FileInfo's sampleCount can describe: it
// plays and saves whole, but no edit may rebuild it from 32-bit frame ranges.
bool WorkingFileTooLong();
// The working file's header object built again from CurrentFormat and WorkingVocExtended.
void RebuildWorkingHeader();
// Fills info from the size of the file at path and CurrentFormat; false (info unchanged) when
// the file cannot be found.
bool ComputeFileInfo(const std::string& path, FileInfoRecord& info);
// The same for the working file, into the document's FileInfo.
bool MeasureWorkingFile();
// The same for the status panel: a working file that is missing or holds nothing shows the
// figures of an empty file of its kind.
void MeasureWorkingFileForPanel();
// A recording has written the working file: it holds unsaved work, and its figures are
// measured again.
void TakeRecordedWorkingFile();
// The play position in frames: clamped to 0 .. sampleCount - 10 unless recording, and kept in
// bytes of packed data for a packed VOC file.
void SetPlayPosition(int32_t frames);
int32_t GetPlayPosition();
// The selection ends, clamped to 0 .. sampleCount.
void SetRangeStart(int32_t frames);
void SetRangeEnd(int32_t frames);
