#include "edit/peak_index.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "edit/clipboard.h"
#include "edit/sample_frames.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/samples.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "soundfile/temp_files.h"

namespace {

// The most one read of the measuring steps takes (whole runs), and of a walk over frames.
constexpr int64_t kMeasureReadBytes = int64_t(1) << 20;
constexpr int64_t kVisitReadBytes = int64_t(1) << 18;

struct PeakRun {
  int32_t start = 0;
  uint16_t frames = 0;  // 1 .. kPeakRunFrames
  bool measured = false;
  SampleExtremes extremes;
  int32_t End() const { return start + frames; }
};
static_assert(sizeof(PeakRun) == 16, "the index's cost per run");
static_assert(kPeakRunFrames <= UINT16_MAX);

// Where a file's frames are and how they are laid out.
struct FrameSource {
  std::string path;
  int64_t dataStart = 0;
  int bits = 8;
  int channels = 1;
  int64_t FrameBytes() const { return int64_t(channels) * bits / 8; }
};

struct FileIndex {
  bool tied = false;  // identity is that of the file the index describes
  FileStatus identity;
  bool plain = false;  // plain 8- or 16-bit PCM, which the index can describe
  int bits = 0;
  int channels = 0;
  bool unreadable = false;  // the file could not be read: it counts as measured, with nothing in it
  int32_t frames = 0;
  std::vector<PeakRun> runs;
  size_t firstUnmeasured = 0;  // no run before it is unmeasured
};

FileIndex gWorking, gUndo, gClipboard, gNewCopy;
bool gNewCopyStarted = false;
std::string gNewCopyPath;
uint64_t gSerial = 0;
std::vector<uint8_t> gMeasureBuffer;  // while a working index is measured in steps

// ---------------------------------------------------------------------------------------------
// Measuring

// Samples are gathered into this many running extremes (an even number, so that with two
// channels every lane holds samples of one channel only); the inner loop has no branches.
constexpr size_t kLanes = 32;

struct Lanes {
  int16_t low[kLanes];
  int16_t high[kLanes];
};

SONITREK_BLOCK_LOOP Lanes LaneExtremes16(const uint8_t* block, size_t samples) {
  Lanes l;
  std::fill(std::begin(l.low), std::end(l.low), INT16_MAX);
  std::fill(std::begin(l.high), std::end(l.high), INT16_MIN);
  size_t i = 0;
  for (; i + kLanes <= samples; i += kLanes) {
    for (size_t j = 0; j < kLanes; ++j) {
      int16_t v = LoadSample16(block + 2 * (i + j));
      l.low[j] = v < l.low[j] ? v : l.low[j];
      l.high[j] = v > l.high[j] ? v : l.high[j];
    }
  }
  for (size_t j = 0; i < samples; ++i, ++j) {
    int16_t v = LoadSample16(block + 2 * i);
    l.low[j] = std::min(l.low[j], v);
    l.high[j] = std::max(l.high[j], v);
  }
  return l;
}

SONITREK_BLOCK_LOOP Lanes LaneExtremes8(const uint8_t* block, size_t samples) {
  Lanes l;
  std::fill(std::begin(l.low), std::end(l.low), INT16_MAX);
  std::fill(std::begin(l.high), std::end(l.high), INT16_MIN);
  size_t i = 0;
  for (; i + kLanes <= samples; i += kLanes) {
    for (size_t j = 0; j < kLanes; ++j) {
      int16_t v = int16_t(block[i + j] - 128);
      l.low[j] = v < l.low[j] ? v : l.low[j];
      l.high[j] = v > l.high[j] ? v : l.high[j];
    }
  }
  for (size_t j = 0; i < samples; ++i, ++j) {
    int16_t v = int16_t(block[i] - 128);
    l.low[j] = std::min(l.low[j], v);
    l.high[j] = std::max(l.high[j], v);
  }
  return l;
}

// The extremes of frames that all hold the same value (silence).
SampleExtremes Constant(int16_t value, int channels) {
  SampleExtremes e;
  for (int c = 0; c < channels; ++c) e.low[c] = e.high[c] = value;
  return e;
}

// ---------------------------------------------------------------------------------------------
// Files

// The same file, unchanged (or still no file at all).
bool SameIdentity(const FileStatus& a, const FileStatus& b) {
  if (!a.exists || !b.exists) return a.exists == b.exists;
  return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modifiedNs == b.modifiedNs;
}

bool WorkingIsPlainPcm() {
  const SoundFormat& f = Session.CurrentFormat;
  return f.compression == CompressionNone && WorkingDocument().WorkingMultiChunk == 0 && (f.bitsPerSample == 8 || f.bitsPerSample == 16);
}

FrameSource WorkingSource() {
  return {WorkingDocument().WorkingFilePath, WorkingDataStart(), Session.CurrentFormat.bitsPerSample, WorkingChannels()};
}

FrameSource ClipboardSource() {
  return {Session.ClipboardPath, kClipboardHeaderBytes, Session.CurrentFormat.bitsPerSample, WorkingChannels()};
}

// The source opened for reading, never through a link where the file is the program's own.
class FrameReader {
 public:
  explicit FrameReader(const FrameSource& source) : source_(source) {}

  // Reads up to frames frames from start into bytes (room for them); the whole frames read, or
  // -1 on failure.
  int64_t Read(int32_t start, int64_t frames, uint8_t* bytes) {
    if (!file_.IsOpen()) file_ = FileOpenRead(source_.path, LinkRuleFor(source_.path));
    if (!file_.IsOpen()) return -1;
    int64_t frameBytes = source_.FrameBytes();
    if (frameBytes <= 0) {  // a layout of less than a byte a frame is nothing this reads
      errno = EINVAL;
      return -1;
    }
    int64_t offset = source_.dataStart + int64_t(start) * frameBytes;
    if (FileSeek(file_, offset) != offset) return -1;
    int64_t got = FileRead(file_, bytes, frames * frameBytes);
    return got < 0 ? -1 : got / frameBytes;
  }
  SampleExtremes Measure(const uint8_t* bytes, int64_t frames) const {
    return MeasureFrames(bytes, frames, source_.bits, source_.channels);
  }
  int64_t FrameBytes() const { return source_.FrameBytes(); }

 private:
  FrameSource source_;
  OwnedFile file_;
};

// ---------------------------------------------------------------------------------------------
// Building indexes

FileIndex EmptyIndex(int bits, int channels) {
  FileIndex x;
  x.plain = true;
  x.bits = bits;
  x.channels = channels;
  return x;
}

void Push(FileIndex& x, int32_t frames, bool measured, const SampleExtremes& extremes) {
  PeakRun run;
  run.start = x.frames;
  run.frames = uint16_t(frames);
  run.measured = measured;
  if (measured) run.extremes = extremes;
  x.runs.push_back(run);
  x.frames += frames;
}

// Runs are cut at kPeakRunFrames from where they start.
void AppendUnmeasured(FileIndex& x, int64_t frames) {
  frames = std::min<int64_t>(frames, INT32_MAX - x.frames);
  for (; frames > 0; frames -= kPeakRunFrames) Push(x, int32_t(std::min<int64_t>(frames, kPeakRunFrames)), false, {});
}

// Frames whose extremes are known piece by piece: the last run is filled up first when it is
// measured and short of a whole run.
template <typename Measure>
void AppendMeasured(FileIndex& x, int64_t frames, Measure measure) {
  frames = std::min<int64_t>(frames, INT32_MAX - x.frames);
  int64_t done = 0;
  if (!x.runs.empty() && x.runs.back().measured && x.runs.back().frames < kPeakRunFrames) {
    PeakRun& last = x.runs.back();
    int64_t n = std::min<int64_t>(frames, kPeakRunFrames - last.frames);
    if (n > 0) {
      last.extremes.Take(measure(0, n));
      last.frames = uint16_t(last.frames + n);
      x.frames += int32_t(n);
      done = n;
    }
  }
  for (; done < frames; done += kPeakRunFrames) {
    int64_t n = std::min<int64_t>(frames - done, kPeakRunFrames);
    Push(x, int32_t(n), true, measure(done, n));
  }
}

// The run of x that holds frame (the first run starting after it when none does).
size_t RunAt(const FileIndex& x, int32_t frame) {
  auto after = std::upper_bound(x.runs.begin(), x.runs.end(), frame,
                                [](int32_t f, const PeakRun& r) { return f < r.start; });
  return after == x.runs.begin() ? 0 : size_t(after - x.runs.begin()) - 1;
}

// Appends frames a .. a + frames of the file that from describes (source) to x: the runs that
// lie wholly inside as they are, the pieces of runs cut at either end measured from the file
// when their run was measured, and what lies beyond from's frames not measured.
void AppendSlice(FileIndex& x, FileIndex& from, const FrameSource& source, int32_t a, int64_t frames) {
  int64_t end = std::min<int64_t>(int64_t(a) + frames, INT32_MAX);
  int64_t inside = std::min<int64_t>(end, from.frames);
  FrameReader reader(source);
  std::vector<uint8_t> bytes(size_t(kPeakRunFrames * source.FrameBytes()));
  for (size_t i = RunAt(from, a); i < from.runs.size() && from.runs[i].start < inside; ++i) {
    const PeakRun& run = from.runs[i];
    int32_t first = std::max(a, run.start), last = int32_t(std::min<int64_t>(inside, run.End()));
    if (last <= first) continue;
    if (first == run.start && last == run.End()) {
      Push(x, run.frames, run.measured, run.extremes);
      continue;
    }
    bool measured = run.measured && !from.unreadable && reader.Read(first, last - first, bytes.data()) == last - first;
    Push(x, last - first, measured, measured ? reader.Measure(bytes.data(), last - first) : SampleExtremes{});
  }
  AppendUnmeasured(x, end - std::max<int64_t>(a, inside));
}

// Neighbouring runs that fit in one are made one (both measured, or both not).
void Compact(FileIndex& x) {
  std::vector<PeakRun> runs;
  runs.reserve(x.runs.size());
  for (const PeakRun& run : x.runs) {
    if (!runs.empty()) {
      PeakRun& last = runs.back();
      if (last.measured == run.measured && last.frames + run.frames <= kPeakRunFrames) {
        if (run.measured) last.extremes.Take(run.extremes);
        last.frames = uint16_t(last.frames + run.frames);
        continue;
      }
    }
    runs.push_back(run);
  }
  x.runs = std::move(runs);
  x.firstUnmeasured = 0;
}

// The frames of the working file: as many as FileInfo counts (the status panel's count, which
// leaves a VOC file's terminator and a WAV file's pad byte out) and the file holds.
int32_t WorkingFramesOnDisk(const FileStatus& status) {
  int64_t held = (status.size - WorkingDataStart()) / std::max<int64_t>(FrameSize(), 1);
  return int32_t(std::clamp<int64_t>(WorkingDocument().FileInfo.sampleCount, 0, std::max<int64_t>(held, 0)));
}

bool ClipboardIndexUsable() {
  return gClipboard.tied && gClipboard.identity.exists && gClipboard.bits == Session.CurrentFormat.bitsPerSample &&
         gClipboard.channels == WorkingChannels() && SameIdentity(gClipboard.identity, StatPath(Session.ClipboardPath));
}

size_t FirstUnmeasured(FileIndex& x) {
  while (x.firstUnmeasured < x.runs.size() && x.runs[x.firstUnmeasured].measured) ++x.firstUnmeasured;
  return x.firstUnmeasured;
}

int16_t Scaled(int16_t value, const ScaleRatio& ratio) {
  if (ratio.bits == 8) return int16_t(ScaleSample8(uint8_t(value + 128), ratio) - 128);
  return ScaleSample16(value, ratio);
}

}  // namespace

void SampleExtremes::Take(const SampleExtremes& other) {
  for (int c = 0; c < 2; ++c) {
    low[c] = std::min(low[c], other.low[c]);
    high[c] = std::max(high[c], other.high[c]);
  }
}

uint32_t SampleExtremes::Magnitude() const {
  uint32_t m = 0;
  for (int c = 0; c < 2; ++c) {
    if (low[c] > high[c]) continue;
    m = std::max({m, uint32_t(std::abs(int32_t(low[c]))), uint32_t(std::abs(int32_t(high[c])))});
  }
  return m;
}

SampleExtremes MeasureFrames(const uint8_t* block, int64_t frames, int bits, int channels) {
  channels = channels == 2 ? 2 : 1;
  size_t samples = size_t(frames) * size_t(channels);
  Lanes l = bits == 16 ? LaneExtremes16(block, samples) : LaneExtremes8(block, samples);
  SampleExtremes e;
  for (size_t j = 0; j < kLanes; ++j) {
    size_t c = j % size_t(channels);
    e.low[c] = std::min(e.low[c], l.low[j]);
    e.high[c] = std::max(e.high[c], l.high[j]);
  }
  return e;
}

void FollowWorkingFileIndex() {
  const std::string& path = WorkingDocument().WorkingFilePath;
  FileStatus status = path.empty() ? FileStatus{} : StatPath(path);
  bool plain = status.isRegular && WorkingIsPlainPcm();
  int bits = Session.CurrentFormat.bitsPerSample, channels = WorkingChannels();
  FileIndex& x = gWorking;
  bool layout = x.plain == plain && (!plain || (x.bits == bits && x.channels == channels));
  if (layout && x.tied && SameIdentity(x.identity, status)) return;
  if (layout && plain && !x.tied && x.frames == WorkingFramesOnDisk(status)) {
    // Carried by an edit: from now on it is the index of the file as it is now.
    x.identity = status;
    x.tied = true;
    return;
  }
  x = plain ? EmptyIndex(bits, channels) : FileIndex{};
  x.tied = true;
  x.identity = status;
  if (plain) AppendUnmeasured(x, WorkingFramesOnDisk(status));
  gMeasureBuffer = {};
  ++gSerial;
}

uint64_t WorkingIndexSerial() { return gSerial; }

int32_t IndexedFrames() { return gWorking.frames; }

std::vector<IndexRun> WorkingIndexRuns() {
  std::vector<IndexRun> runs;
  runs.reserve(gWorking.runs.size());
  for (const PeakRun& r : gWorking.runs) runs.push_back({r.start, r.frames, r.measured, r.extremes});
  return runs;
}

int32_t MeasuredFrames() {
  size_t first = FirstUnmeasured(gWorking);
  if (gWorking.unreadable || first >= gWorking.runs.size()) return gWorking.frames;
  return gWorking.runs[first].start;
}

bool MeasureIndexStep(int64_t budgetMs) {
  FileIndex& x = gWorking;
  if (x.unreadable || FirstUnmeasured(x) >= x.runs.size()) {
    gMeasureBuffer = {};
    return false;
  }
  FrameSource source = WorkingSource();
  FrameReader reader(source);
  const int64_t mostFrames = std::max<int64_t>(kPeakRunFrames, kMeasureReadBytes / source.FrameBytes());
  int64_t startMs = TickMilliseconds();
  do {
    size_t first = FirstUnmeasured(x);
    if (first >= x.runs.size()) break;
    size_t last = first;  // the unmeasured runs that follow, up to one read's worth
    int64_t frames = 0;
    while (last < x.runs.size() && !x.runs[last].measured && frames + x.runs[last].frames <= mostFrames) {
      frames += x.runs[last++].frames;
    }
    gMeasureBuffer.resize(size_t(frames * source.FrameBytes()));
    int64_t got = reader.Read(x.runs[first].start, frames, gMeasureBuffer.data());
    if (got < frames) {
      x.unreadable = true;  // gone, shortened or refused: what cannot be read stays empty
      break;
    }
    for (size_t i = first; i < last; ++i) {
      PeakRun& run = x.runs[i];
      run.extremes = reader.Measure(gMeasureBuffer.data() + (run.start - x.runs[first].start) * source.FrameBytes(), run.frames);
      run.measured = true;
    }
  } while (TickMilliseconds() - startMs < budgetMs);
  return true;
}

bool VisitWorkingFrames(int32_t a, int32_t b, uint8_t* buffer, int64_t bufferBytes, const PieceVisitor& visit) {
  FollowWorkingFileIndex();
  FileIndex& x = gWorking;
  a = std::max(a, 0);
  bool wanted = a < b;
  b = std::min(b, x.frames);
  FrameSource source = WorkingSource();
  FrameReader reader(source);
  if (!x.plain) {
    if (!wanted) return true;
    // Nothing the index can describe stands there (a file gone, a pipe, a layout other than
    // 8- or 16-bit PCM): the open says why.
    uint8_t probe[4];
    if (reader.Read(0, 1, probe) >= 0) errno = EINVAL;
    return false;
  }
  const int64_t frameBytes = source.FrameBytes();
  const int64_t most = bufferBytes / frameBytes;  // frames one read takes
  if (a < b && most <= 0) {
    errno = ENOMEM;
    return false;
  }
  int32_t at = a;
  size_t i = RunAt(x, a);
  SampleExtremes soFar;  // of run i from its start to at, when at got there from its start
  bool fromStart = false;
  while (at < b && i < x.runs.size()) {
    PeakRun& run = x.runs[i];
    if (at == run.start && run.End() <= b && run.measured) {
      visit({at, run.frames, run.extremes, nullptr});
      at = run.End();
      ++i;
      continue;
    }
    // One read: the rest of this piece and the whole unmeasured runs after it, as far as the
    // buffer goes.
    int32_t last = int32_t(std::min<int64_t>({b, run.End(), at + most}));
    for (size_t next = i + 1; last == x.runs[next - 1].End() && next < x.runs.size() && !x.runs[next].measured &&
                              x.runs[next].End() <= b && x.runs[next].End() - at <= most;
         ++next) {
      last = x.runs[next].End();
    }
    int64_t got = reader.Read(at, last - at, buffer);
    if (got < 0) return false;
    int32_t end = at + int32_t(got);
    for (int32_t pos = at; pos < end;) {
      PeakRun& piece = x.runs[i];
      int32_t to = std::min(end, piece.End());
      SampleExtremes e = reader.Measure(buffer + (pos - at) * frameBytes, to - pos);
      if (pos == piece.start) {
        soFar = {};
        fromStart = true;
      }
      soFar.Take(e);
      visit({pos, to - pos, e, buffer + (pos - at) * frameBytes});
      if (to == piece.End()) {
        if (fromStart && !piece.measured) {
          piece.extremes = soFar;
          piece.measured = true;
        }
        fromStart = false;
        ++i;
      }
      pos = to;
    }
    if (end < last) return true;  // the file ended early: what was read counts
    at = last;
  }
  return true;
}

int64_t ReadWorkingFrames(int32_t start, int32_t frames, uint8_t* bytes) {
  FrameReader reader(WorkingSource());
  return reader.Read(start, frames, bytes);
}

bool WorkingFrameExtremes(int32_t a, int32_t b, SampleExtremes& extremes) {
  static std::vector<uint8_t> buffer(static_cast<size_t>(kVisitReadBytes));
  extremes = {};
  return VisitWorkingFrames(a, b, buffer.data(), int64_t(buffer.size()),
                            [&](const FramePiece& piece) { extremes.Take(piece.extremes); });
}

bool WorkingRunExtremes(int32_t a, int32_t b, SampleExtremes& extremes) {
  extremes = {};
  const FileIndex& x = gWorking;
  for (size_t i = RunAt(x, a); i < x.runs.size() && x.runs[i].start < b; ++i) {
    if (x.runs[i].End() <= a) continue;
    if (!x.runs[i].measured) return false;
    extremes.Take(x.runs[i].extremes);
  }
  return true;
}

void StartNewCopyIndex() {
  gNewCopy = EmptyIndex(Session.CurrentFormat.bitsPerSample, WorkingChannels());
  gNewCopyStarted = true;
  gNewCopyPath = WorkingDocument().NewCopyPath;
}

void IndexAppendWorkingFrames(int32_t a, int32_t frames) {
  if (!gNewCopyStarted) return;
  FollowWorkingFileIndex();
  AppendSlice(gNewCopy, gWorking, WorkingSource(), a, frames);
}

void IndexAppendClipboardFrames(int32_t a, int32_t frames) {
  if (!gNewCopyStarted) return;
  if (ClipboardIndexUsable()) {
    AppendSlice(gNewCopy, gClipboard, ClipboardSource(), a, frames);
  } else {
    AppendUnmeasured(gNewCopy, frames);
  }
}

void IndexAppendScaledFrames(int32_t a, int32_t frames, const ScaleRatio& ratio) {
  if (!gNewCopyStarted) return;
  size_t first = gNewCopy.runs.size();
  IndexAppendWorkingFrames(a, frames);
  // Scaling never puts two samples in the other order, so the extremes of the scaled frames
  // are the scaled extremes.
  for (size_t i = first; i < gNewCopy.runs.size(); ++i) {
    PeakRun& run = gNewCopy.runs[i];
    if (!run.measured) continue;
    for (int c = 0; c < gNewCopy.channels; ++c) {
      run.extremes.low[c] = Scaled(run.extremes.low[c], ratio);
      run.extremes.high[c] = Scaled(run.extremes.high[c], ratio);
    }
  }
}

void IndexAppendSilence(int32_t frames) {
  if (!gNewCopyStarted) return;
  SampleExtremes silence = Constant(0, gNewCopy.channels);
  AppendMeasured(gNewCopy, frames, [&](int64_t, int64_t) { return silence; });
}

void IndexAppendWrittenBytes(const uint8_t* bytes, int64_t count) {
  if (!gNewCopyStarted) return;
  FileIndex& x = gNewCopy;
  int64_t frameBytes = int64_t(x.channels) * x.bits / 8;
  AppendMeasured(x, count / frameBytes, [&](int64_t at, int64_t n) {
    return MeasureFrames(bytes + at * frameBytes, n, x.bits, x.channels);
  });
}

void DropNewCopyIndex() {
  gNewCopy = {};
  gNewCopyStarted = false;
  gNewCopyPath.clear();
}

void IndexNewClipboard(int32_t a, int32_t frames) {
  FollowWorkingFileIndex();
  FileIndex clip = EmptyIndex(Session.CurrentFormat.bitsPerSample, WorkingChannels());
  AppendSlice(clip, gWorking, WorkingSource(), a, frames);
  Compact(clip);
  clip.identity = StatPath(Session.ClipboardPath);
  clip.tied = true;
  gClipboard = std::move(clip);
}

void CommitWorkingIndex(const std::string& path) {
  gUndo = std::move(gWorking);
  gWorking = {};
  if (gNewCopyStarted && path == gNewCopyPath) {
    gWorking = std::move(gNewCopy);
    Compact(gWorking);  // tied to the file at the next FollowWorkingFileIndex
  }
  DropNewCopyIndex();
  gMeasureBuffer = {};
  ++gSerial;
}

void UndoWorkingIndex() {
  gWorking = std::move(gUndo);
  gUndo = {};
  gMeasureBuffer = {};
  ++gSerial;
}

void ForgetPeakIndexes() {
  gWorking = gUndo = gClipboard = {};
  DropNewCopyIndex();
  gMeasureBuffer = {};
  ++gSerial;
}
