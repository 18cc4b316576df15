#include "edit/overview.h"

#include <algorithm>
#include <string>

#include "edit/sample_frames.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/sound/sample_peaks.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "soundfile/temp_files.h"

namespace {

constexpr int64_t kBlockBytes = 1 << 20;

// What an overview was made of: a different working file, or the same name with other
// content, makes a new one.
struct Source {
  std::string path;
  uint64_t device = 0, inode = 0;
  int64_t size = -1;
  int64_t dataStart = 0;
  int frameBytes = 1;
  int columns = 0;
  int bits = 8;
  int32_t frames = 0;
  bool readable = false;
  bool operator==(const Source&) const = default;
};

struct Build {
  Source source;
  Overview overview;
  int64_t framesDone = 0;
  std::vector<uint8_t> block;  // while frames remain to be read
};

Build gBuild;

Source WorkingSource(int columns) {
  const SessionState& s = Session;
  Source source;
  source.path = s.WorkingFilePath;
  source.columns = columns;
  source.bits = s.CurrentFormat.bitsPerSample;
  source.frames = s.FileInfo.sampleCount;
  FileStatus status = source.path.empty() ? FileStatus{} : StatPath(source.path);
  source.device = status.device;
  source.inode = status.inode;
  source.size = status.exists ? status.size : -1;
  source.readable = status.isRegular && !s.WorkingMultiChunk && s.CurrentFormat.compression == CompressionNone &&
                    (source.bits == 8 || source.bits == 16);
  if (source.readable) {
    source.dataStart = WorkingDataStart();
    source.frameBytes = int(FrameSize());
  }
  return source;
}

// The peak of the frames from..to of the block (which starts at frame blockStart) goes into
// every column they touch.
void TakeBlock(Overview& o, const uint8_t* block, int64_t blockStart, int64_t frames, int frameBytes) {
  int64_t at = blockStart, end = blockStart + frames;
  while (at < end) {
    int column = ColumnOfFrame(o, int32_t(at));
    int64_t columnEnd = std::min<int64_t>(end, ColumnStart(o, column + 1));
    const uint8_t* p = block + (at - blockStart) * frameBytes;
    uint32_t peak = BlockPeak(p, size_t((columnEnd - at) * frameBytes), o.bits);
    o.peaks[size_t(column)] = std::max(o.peaks[size_t(column)], peak);
    at = columnEnd;
  }
}

void Finish(Build& b) {
  b.overview.filled = b.overview.columns;
  b.block = {};
}

// Reads blocks from where the last step stopped until the budget is spent; the file is open
// only during the step.
void ReadOn(Build& b, int64_t budgetMs) {
  Overview& o = b.overview;
  FileHandle file = FileOpenRead(b.source.path, LinkRuleFor(b.source.path));
  int64_t offset = b.source.dataStart + b.framesDone * b.source.frameBytes;
  if (file == kNoFile || FileSeek(file, offset) != offset) {
    if (file != kNoFile) FileClose(file);
    Finish(b);  // what cannot be read stays empty
    return;
  }
  int64_t startMs = TickMilliseconds();
  bool ended = false;
  do {
    int64_t want = std::min<int64_t>(int64_t(b.block.size()), (o.frames - b.framesDone) * b.source.frameBytes);
    int64_t got = FileRead(file, b.block.data(), want);
    int64_t frames = std::max<int64_t>(got, 0) / b.source.frameBytes;
    if (frames > 0) TakeBlock(o, b.block.data(), b.framesDone, frames, b.source.frameBytes);
    b.framesDone += frames;
    ended = got < want || b.framesDone >= o.frames;
    // The columns before the one that holds the next frame to read are finished.
    if (!ended) o.filled = ColumnOfFrame(o, int32_t(b.framesDone));
  } while (!ended && TickMilliseconds() - startMs < budgetMs);
  FileClose(file);
  if (ended) Finish(b);
}

}  // namespace

void FollowWorkingFile(int columns) {
  Source source = WorkingSource(columns);
  if (source == gBuild.source && gBuild.overview.columns == columns) return;
  gBuild = Build{};
  gBuild.source = source;
  Overview& o = gBuild.overview;
  o.columns = std::max(columns, 0);
  o.bits = source.bits == 16 ? 16 : 8;
  o.peaks.assign(size_t(o.columns), 0);
  int64_t dataBytes = source.size - source.dataStart;
  if (source.readable && dataBytes > 0) {
    o.frames = int32_t(std::clamp<int64_t>(source.frames, 0, dataBytes / source.frameBytes));
  }
  if (o.frames == 0 || o.columns == 0) {
    o.frames = 0;
    Finish(gBuild);
    return;
  }
  gBuild.block.resize(size_t(kBlockBytes - kBlockBytes % source.frameBytes));
}

bool OverviewStep(int64_t budgetMs) {
  if (gBuild.overview.Complete()) return false;
  ReadOn(gBuild, budgetMs);
  return true;
}

const Overview& CurrentOverview() { return gBuild.overview; }

void ForgetOverview() { gBuild = Build{}; }

int32_t ColumnStart(const Overview& o, int column) {
  if (o.columns <= 0) return 0;
  column = std::clamp(column, 0, o.columns);
  return int32_t(int64_t(column) * o.frames / o.columns);
}

int ColumnOfFrame(const Overview& o, int32_t frame) {
  if (o.columns <= 0 || o.frames <= 0) return 0;
  int column = int(int64_t(std::clamp(frame, 0, o.frames - 1)) * o.columns / o.frames);
  // Rounding may put the frame one column early; the column whose share holds it is the one.
  while (column + 1 < o.columns && ColumnStart(o, column + 1) <= frame) ++column;
  return column;
}
