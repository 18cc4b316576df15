#include "soundfile/run_files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <sstream>
#include <string_view>

#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/layouts/file_layout.h"
#include "platform/layouts/sound_header.h"
#include "session/session_state.h"
#include "soundfile/partial_copy.h"
#include "soundfile/paths.h"

namespace {

constexpr const char* kRunFileStart = ".stk";
constexpr const char* kRunFileEnd = ".run";
constexpr std::string_view kFileStart = "stk";  // the files a run makes: "stk<id>-" and more
constexpr const char* kStateFirstLine = "sonitrek run 1";
constexpr size_t kMostStateBytes = 1 << 16;
constexpr int kIdLength = 6;

// A directory this run has marked.
struct MarkedDir {
  std::string dir;
  OwnedFile runFile;    // open, with its lock held
  std::string written;  // what the run file holds now
};

// What a run file says.
struct RunState {
  int64_t started = -1;  // when the run began, in nanoseconds of the system clock; -1 unknown
  std::string working;   // a name in the run file's directory
  bool modified = false;
  std::vector<std::string> savedDirs;  // where its saves made partial copies, each ending "/"
  std::vector<std::string> partials;   // full paths
};

struct ThisRun {
  std::string id;
  int64_t started = -1;
  std::vector<MarkedDir> dirs;
  std::vector<std::string> savedDirs;
  std::vector<std::string> partials;
} gRun;

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string RunFileName(const std::string& id) { return kRunFileStart + id + kRunFileEnd; }
std::string FilePrefix(const std::string& id) { return std::string(kFileStart) + id + "-"; }

bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// The run id in a run file's name, or "" for another name.
std::string IdOfRunFile(const std::string& name) {
  std::string start = kRunFileStart, end = kRunFileEnd;
  if (name.size() != start.size() + kIdLength + end.size() || !StartsWith(name, start)) return "";
  if (name.compare(name.size() - end.size(), end.size(), end) != 0) return "";
  return name.substr(start.size(), kIdLength);
}

std::string StateText(const RunState& state) {
  std::string text = std::string(kStateFirstLine) + "\n";
  if (state.started >= 0) text += "started " + std::to_string(state.started) + "\n";
  if (!state.working.empty()) text += "working " + state.working + "\nmodified " + (state.modified ? "1" : "0") + "\n";
  for (const std::string& dir : state.savedDirs) text += "saved " + dir + "\n";
  for (const std::string& partial : state.partials) text += "partial " + partial + "\n";
  return text + "end\n";
}

// A count of nanoseconds, or -1 when the text is not one.
int64_t ParseStarted(const std::string& value) {
  if (value.empty() || value.size() > 18 || value.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoll(value);
}

// A run file's text; anything after "end" (left by a longer earlier text) is ignored, and a
// text without its end says nothing. Lines a run file of an earlier version lacks ("started",
// "saved") are simply missing; without "saved" its partial copies are never removed.
RunState ParseState(const std::string& text) {
  RunState state, none;
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kStateFirstLine) return none;
  while (std::getline(lines, line)) {
    if (line == "end") return state;
    size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    std::string key = line.substr(0, blank), value = line.substr(blank + 1);
    if (key == "started") state.started = ParseStarted(value);
    if (key == "working" && value.find('/') == std::string::npos) state.working = value;
    if (key == "modified") state.modified = value == "1";
    bool directory = value.size() > 1 && value.front() == '/' && value.back() == '/';
    if (key == "saved" && directory) state.savedDirs.push_back(value);
    if (key == "partial" && !value.empty() && value[0] == '/') state.partials.push_back(value);
  }
  return none;
}

bool WriteState(FileHandle file, const std::string& text) { return FileReplaceContents(file, text); }

std::string ReadState(FileHandle file) { return FileReadContents(file, kMostStateBytes); }

// The run file in dir, under this run's id (the first one made chooses the id).
bool MarkDir(const std::string& dir, MarkedDir& marked) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string id = gRun.id;
    OwnedFile file = CreateLockedFile(dir, kRunFileStart, id, kRunFileEnd);
    if (file != kNoFile) {
      gRun.id = id;
      if (gRun.started < 0) gRun.started = Now();
      marked = MarkedDir{dir, std::move(file), ""};
      return true;
    }
    if (errno != EEXIST || !gRun.id.empty()) return false;  // only a new id may be tried again
  }
  return false;
}

MarkedDir* FindMarked(const std::string& dir) {
  for (MarkedDir& marked : gRun.dirs)
    if (marked.dir == dir) return &marked;
  return nullptr;
}

std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

// What the run file in dir should say now.
RunState CurrentState(const MarkedDir& marked) {
  RunState state;
  state.started = gRun.started;
  const std::string& working = WorkingDocument().WorkingFilePath;
  if (!working.empty() && DirectoryPart(working) == marked.dir && StartsWith(NamePart(working), FilePrefix(gRun.id))) {
    state.working = NamePart(working);
    state.modified = WorkingDocument().Modified != 0;
  }
  if (&marked == &gRun.dirs.front()) {
    state.savedDirs = gRun.savedDirs;
    state.partials = gRun.partials;
  }
  return state;
}

void UpdateRunFiles() {
  for (MarkedDir& marked : gRun.dirs) {
    std::string text = StateText(CurrentState(marked));
    if (text != marked.written && WriteState(marked.runFile, text)) marked.written = text;
  }
}

// The files in dir whose names start with prefix (exactly, case included).
std::vector<std::string> FilesStartingWith(const std::string& dir, const std::string& prefix) {
  std::vector<DirectoryEntry> entries;
  std::vector<std::string> names;
  if (!ListDirectory(dir, prefix + "*", false, entries)) return names;
  for (const DirectoryEntry& entry : entries)
    if (StartsWith(entry.name, prefix)) names.push_back(entry.name);
  return names;
}

// Deletes the files named in dir other than keep.
void DeleteRunFiles(const std::string& dir, const std::vector<std::string>& names, const std::string& keep) {
  for (const std::string& name : names)
    if (name != keep && IsOwnRegularFile(dir + name)) FileDelete(dir + name);
}

// The duration of a working file the program wrote, from its size on disk. False when it is no
// work to offer: a header the program cannot read (or one with a rate it never writes), or no
// sound frame after it.
bool MeasureLeftWork(LeftWork& work) {
  FileLayout layout;
  if (!ExamineSoundFile(work.path, layout) || layout.kind == FileKindNone) return false;
  const SoundFormat& f = layout.format;
  if (!RateIsValid(layout.kind, f.sampleRate)) return false;
  int64_t bytes = layout.fileSize - layout.dataStart - (layout.kind == FileKindVoc ? 1 : 0);
  int64_t frameBits = int64_t(std::max<int16_t>(f.bitsPerSample, 1)) * (f.stereo == 1 ? 2 : 1);
  int64_t frames = std::max<int64_t>(bytes, 0) * 8 / frameBits;
  if (layout.kind == FileKindVoc && f.compression > 0) frames = std::max<int64_t>(bytes, 0) * (f.compression + 1);
  if (frames <= 0) return false;
  uint64_t rate = f.sampleRate;
  uint64_t rounded = uint64_t(frames) + rate / 200;
  work.seconds = uint32_t(rounded / rate);
  work.hundredths = uint8_t((rounded % rate) * 100 / rate);
  return true;
}

// True when the lengths in the header of a file the program wrote describe exactly the whole
// frames that follow it (and a VOC file ends with its terminator).
bool LengthsMatch(FileHandle file, const FileLayout& layout, int64_t frameBytes) {
  uint8_t head[kWavPcmHeaderBytes] = {};
  int64_t size = layout.fileSize;
  if (FileSeek(file, 0) != 0 || FileRead(file, head, layout.dataStart) != layout.dataStart) return true;
  if (layout.kind == FileKindWav) {
    int64_t data = GetLE32(head + 40);  // followed by a pad byte when odd
    return GetLE32(head + 4) == uint32_t(size - 8) && kWavPcmHeaderBytes + data + (data & 1) == size && data % frameBytes == 0;
  }
  uint8_t last = 1;
  if (FileSeek(file, size - 1) != size - 1 || FileRead(file, &last, 1) != 1) return true;
  uint32_t length = GetLE24(head + (layout.dataStart == kVocExtendedHeaderBytes ? 35 : 27));
  int64_t samples = size - 1 - layout.dataStart;
  return last == 0 && int64_t(length) == samples + 2 && samples % frameBytes == 0;
}

// A recording cut off while its lengths lagged behind its samples: the lengths are brought up
// to date with the whole frames on disk (a VOC file gets its terminator again; its last byte,
// which may be an old terminator, is dropped). Files whose lengths already match, and layouts
// without lengths to patch, are left as they are.
void RepairLengths(const std::string& path) {
  FileLayout layout;
  if (!ExamineSoundFile(path, layout) || layout.format.compression != CompressionNone) return;
  bool wav = layout.kind == FileKindWav && layout.wavTag == kWavTagPcm && layout.dataStart == kWavPcmHeaderBytes;
  bool voc = layout.kind == FileKindVoc && (layout.dataStart == kVocExtendedHeaderBytes || layout.dataStart == kVocPlainHeaderBytes);
  int64_t frameBytes = int64_t(layout.format.bitsPerSample / 8) * (layout.format.stereo == 1 ? 2 : 1);
  if ((!wav && !voc) || frameBytes <= 0) return;
  OwnedFile file = FileOpenReadWrite(path, LinkRule::Refuse);
  if (file == kNoFile) return;
  if (!LengthsMatch(file, layout, frameBytes)) {
    int64_t samples = std::max<int64_t>(layout.fileSize - layout.dataStart - (voc ? 1 : 0), 0);
    if (FileTruncate(file, layout.dataStart + samples / frameBytes * frameBytes)) {
      if (wav) FinishWavPcmHeader(file);
      else FinishVocSoundBlock(file, layout.dataStart == kVocExtendedHeaderBytes);
    }
  }
}

// Forgets (and closes) the run files of the directories where they are gone (the directory was
// removed or emptied).
void ForgetVanishedDirs() {
  std::erase_if(gRun.dirs, [](const MarkedDir& marked) { return !StatPath(marked.dir + RunFileName(gRun.id)).exists; });
}

}  // namespace

bool IsRunFileName(const std::string& name) { return !IdOfRunFile(name).empty(); }

std::string RunFilePrefix(const std::string& directory) {
  std::string dir = WithSlash(directory);
  if (FindMarked(dir) == nullptr) {
    ForgetVanishedDirs();
    MarkedDir marked;
    if (!MarkDir(dir, marked)) return "stk";
    gRun.dirs.push_back(std::move(marked));
  }
  return FilePrefix(gRun.id);
}

void NoteRunState() { UpdateRunFiles(); }

void NotePartialCopy(const std::string& path) {
  if (gRun.dirs.empty()) return;
  std::string dir = DirectoryPart(path);
  std::vector<std::string>& saved = gRun.savedDirs;
  if (std::find(saved.begin(), saved.end(), dir) == saved.end()) saved.push_back(dir);
  gRun.partials.push_back(path);
  UpdateRunFiles();
}

void ForgetPartialCopy(const std::string& path) {
  auto found = std::find(gRun.partials.begin(), gRun.partials.end(), path);
  if (found == gRun.partials.end()) return;
  gRun.partials.erase(found);
  UpdateRunFiles();
}

void EndRun(bool keepWorkingFile) {
  for (const std::string& path : gRun.partials)
    if (IsOwnRegularFile(path)) FileDelete(path);
  gRun.partials.clear();
  for (MarkedDir& marked : gRun.dirs) {
    RunState state = CurrentState(marked);
    bool keep = keepWorkingFile && state.modified && !state.working.empty();
    DeleteRunFiles(marked.dir, FilesStartingWith(marked.dir, FilePrefix(gRun.id)), keep ? state.working : "");
    if (keep) WriteState(marked.runFile, StateText(state));
    else FileDelete(marked.dir + RunFileName(gRun.id));
  }
  gRun = ThisRun{};  // closes the run files, which releases their locks
}

bool OtherLiveRunIn(const std::string& directory) {
  std::string dir = WithSlash(directory);
  for (const std::string& name : FilesStartingWith(dir, kRunFileStart)) {
    std::string id = IdOfRunFile(name);
    if (id.empty() || id == gRun.id) continue;
    OwnedFile file = FileOpenOwnRegular(dir + name);
    if (file == kNoFile) continue;
    if (!FileTryLock(file)) return true;
  }
  return false;
}

std::vector<LeftWork> CleanDeadRuns(const std::string& directory) {
  std::string dir = WithSlash(directory);
  // The directory is listed once; each run's files are found in the listing by the run's id.
  std::vector<std::string> runFiles;
  std::map<std::string, std::vector<std::string>> filesOfRun;
  std::vector<DirectoryEntry> entries;
  if (!ListDirectory(dir, "*", false, entries)) return {};
  for (const DirectoryEntry& entry : entries) {
    if (IsRunFileName(entry.name)) runFiles.push_back(entry.name);
    const std::string& name = entry.name;
    std::string id = name.size() > kFileStart.size() + kIdLength ? name.substr(kFileStart.size(), kIdLength) : "";
    if (!id.empty() && StartsWith(name, FilePrefix(id))) filesOfRun[id].push_back(name);
  }
  struct Found {
    LeftWork work;
    int64_t started;
  };
  std::vector<Found> left;
  for (const std::string& name : runFiles) {
    std::string id = IdOfRunFile(name);
    if (id == gRun.id) continue;
    OwnedFile file = FileOpenOwnRegular(dir + name);
    if (file == kNoFile) continue;
    if (!FileTryLock(file)) continue;  // its run is alive
    RunState state = ParseState(ReadState(file));
    for (const std::string& partial : state.partials) RemoveDeadRunsPartialCopy(partial, state.savedDirs);
    LeftWork work{dir + name, dir + state.working};
    bool keep = state.modified && !state.working.empty() && StartsWith(state.working, FilePrefix(id)) &&
                IsOwnRegularFile(work.path) && MeasureLeftWork(work);
    DeleteRunFiles(dir, filesOfRun[id], keep ? state.working : "");
    if (keep) {
      // A run file of an earlier version has no start time: its last change stands in for it,
      // and is written down before the rewrite below changes it.
      if (state.started < 0) state.started = StatPath(work.runFile).modifiedNs;
      state.partials.clear();
      state.savedDirs.clear();
      WriteState(file, StateText(state));
      left.push_back({work, state.started});
    } else {
      FileDelete(dir + name);
    }
  }
  std::sort(left.begin(), left.end(), [](const Found& a, const Found& b) {
    return a.started != b.started ? a.started < b.started : a.work.runFile < b.work.runFile;
  });
  std::vector<LeftWork> works;
  for (const Found& found : left) works.push_back(found.work);
  return works;
}

std::string AdoptLeftWork(const LeftWork& work) {
  std::string dir = DirectoryPart(work.path);
  std::string prefix = RunFilePrefix(dir);
  std::string fresh = CreateUniqueFile(dir, prefix);
  if (fresh.empty()) return "";
  if (!FileRename(work.path, fresh)) {
    int error = errno;
    FileDelete(fresh);
    errno = error;
    return "";
  }
  FileDelete(work.runFile);
  RepairLengths(fresh);
  return fresh;
}

void DiscardLeftWork(const LeftWork& work) {
  if (IsOwnRegularFile(work.path)) FileDelete(work.path);
  FileDelete(work.runFile);
}
