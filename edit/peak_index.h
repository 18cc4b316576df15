#pragma once
// The peak index: for every run of at most kPeakRunFrames frames of a file, in file order, the
// smallest and the largest sample of each channel. It lives in memory beside the working file
// (and beside the undo file and the clipboard file), tied to the file's identity on disk
// (device, inode, size, time of the last change) and to its sample layout, so that a file
// changed behind the program's back is measured again. Edits carry it across: a run the edit
// leaves as it was moves with it, a run cut by the edit's boundaries is measured from the few
// frames it keeps, frames written from memory (silence, a mix) are measured as they are written,
// and scaled runs take their scaled extremes (scaling keeps the order of samples). An index
// starts unmeasured and is measured in steps from the file's start while the program waits for
// a key. It costs 16 bytes for each run of 4096 frames: about 0.6 MB for an hour of 44.1 kHz
// sound. Never draws; files that are not plain 8- or 16-bit PCM have an index of no frames.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "edit/scale.h"

constexpr int32_t kPeakRunFrames = 4096;

// The extremes of some frames per channel (one or two), as values from the format's zero:
// 8-bit samples as b - 128 (-128..127), 16-bit samples as they are; a channel without frames
// has low above high.
struct SampleExtremes {
  int16_t low[2] = {INT16_MAX, INT16_MAX};
  int16_t high[2] = {INT16_MIN, INT16_MIN};
  void Take(const SampleExtremes& other);
  // The largest magnitude over both channels (32768 for a 16-bit -32768, 128 for an 8-bit 0).
  uint32_t Magnitude() const;
  bool operator==(const SampleExtremes&) const = default;
};

// The extremes of the whole frames of a block of interleaved samples (bits 8 or 16, channels 1
// or 2), in one loop the compiler vectorises.
SampleExtremes MeasureFrames(const uint8_t* block, int64_t frames, int bits, int channels);

// ---------------------------------------------------------------------------------------------
// The working file's index

// Makes the index describe the working file as it is on disk: a different file, a changed
// one or another sample layout starts an unmeasured index (cheap: one status call when nothing
// changed).
void FollowWorkingFileIndex();
// Bumped whenever the working file's index is replaced (another file, an edit, Undo); not by
// measuring.
uint64_t WorkingIndexSerial();
int32_t IndexedFrames();
// The frames from the start up to the first run not measured yet (all of them when complete).
int32_t MeasuredFrames();
// Measures runs not measured yet, from the first one on, for about budgetMs (at least one read
// of up to 1 MiB). False when there was nothing left to measure. A file that cannot be read
// counts as measured, with nothing in it.
bool MeasureIndexStep(int64_t budgetMs);

// What the working file's index holds, run by run in file order.
struct IndexRun {
  int32_t start = 0;
  int32_t frames = 0;
  bool measured = false;
  SampleExtremes extremes;  // when measured
};
std::vector<IndexRun> WorkingIndexRuns();

// Walks frames [a, b) of the working file (b limited to its indexed frames) in order, one
// piece at a time: a run of the index that lies wholly inside and is measured comes with its
// extremes and no bytes; everything else (a run that a or b cuts, a run not measured yet) is
// read through buffer (bufferBytes long, several pieces a read where they fit, a run in
// several pieces where it does not) and comes with its bytes and extremes, and a whole run
// read so is kept measured. A file that ends early ends the walk. False on a read error or a
// failed open (errno says why).
struct FramePiece {
  int32_t start = 0;
  int32_t frames = 0;
  SampleExtremes extremes;
  const uint8_t* bytes = nullptr;  // the piece's frames as the file holds them, or none
};
using PieceVisitor = std::function<void(const FramePiece& piece)>;
bool VisitWorkingFrames(int32_t a, int32_t b, uint8_t* buffer, int64_t bufferBytes, const PieceVisitor& visit);
// Reads up to frames frames of the working file from start into bytes (room for them) as the
// file holds them; the frames read, -1 on failure.
int64_t ReadWorkingFrames(int32_t start, int32_t frames, uint8_t* bytes);
// The extremes of frames [a, b) of the working file: whole runs from the index, the rest read.
bool WorkingFrameExtremes(int32_t a, int32_t b, SampleExtremes& extremes);
// The extremes of the runs that frames [a, b) touch, whole (so up to a run more on either side),
// from the index alone; false when one of them is not measured yet.
bool WorkingRunExtremes(int32_t a, int32_t b, SampleExtremes& extremes);

// ---------------------------------------------------------------------------------------------
// Edits

// A new working copy was made (its header only): its index starts with no frames.
void StartNewCopyIndex();
// Frames were appended to the new working copy: frames of the working file from a on, of the
// clipboard file from a on, the same scaled by ratio, silence, or bytes written from memory.
void IndexAppendWorkingFrames(int32_t a, int32_t frames);
void IndexAppendClipboardFrames(int32_t a, int32_t frames);
void IndexAppendScaledFrames(int32_t a, int32_t frames, const ScaleRatio& ratio);
void IndexAppendSilence(int32_t frames);
void IndexAppendWrittenBytes(const uint8_t* bytes, int64_t count);
// The new working copy was thrown away.
void DropNewCopyIndex();
// The clipboard file was made anew and holds frames a.. (frames of them) of the working file.
void IndexNewClipboard(int32_t a, int32_t frames);

// The document's rotation, from CommitWorkingCopy and UndoLastChange: the file at path becomes
// the working file (its index is the new copy's when path is the new copy, otherwise none yet)
// and the old working file's index waits with the undo file; Undo brings that one back.
void CommitWorkingIndex(const std::string& path);
void UndoWorkingIndex();

// Forgets every index (they are made again when next needed).
void ForgetPeakIndexes();
