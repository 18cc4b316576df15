// Times the edit commands on a 10-minute 44.1 kHz 16-bit stereo WAV (about 106 MB) against
// `cp` of the same file, and reports the peak resident memory.
// Run: build/edit_bench [temp-dir [source-dir]]; a source directory on another file system
// measures the copies that go through the copy buffer instead of the kernel.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_headless.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "soundfile/sound_header.h"
#include "ui/edit_commands.h"

extern char** environ;

namespace {

constexpr uint32_t kRate = 44100;
constexpr int32_t kFrames = 600 * kRate;  // ten minutes
constexpr int kRepeats = 5;

double Seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The test file, written a block at a time: a slow stereo sweep, so no two blocks are alike.
bool WriteSourceFile(const std::string& path) {
  FileHandle file = FileCreate(path);
  if (file == kNoFile) return false;
  SoundHeader* header = CreateSoundHeader(FileKindWav, 0, false, kRate, 16, 1);
  bool ok = header->WriteHeader(file);
  DestroySoundHeader(header);
  std::vector<int16_t> block(16384);
  for (int32_t frame = 0; ok && frame < kFrames;) {
    int32_t n = std::min<int32_t>(int32_t(block.size() / 2), kFrames - frame);
    for (int32_t i = 0; i < n; ++i, ++frame) {
      double t = double(frame) / kRate;
      block[2 * i] = int16_t(12000 * std::sin(2 * M_PI * (220 + t) * t));
      block[2 * i + 1] = int16_t(12000 * std::sin(2 * M_PI * (330 - t / 4) * t));
    }
    ok = FileWrite(file, block.data(), int64_t(n) * 4) == int64_t(n) * 4;
  }
  ok = ok && FinishWavPcmHeader(file);
  return FileClose(file) && ok;
}

bool RunCp(const std::string& from, const std::string& to) {
  const char* argv[] = {"cp", from.c_str(), to.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "cp", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The session as after opening the source file: the user's own file, never deleted.
void OpenSource(const std::string& dir, const std::string& path) {
  DestroySoundHeader(Session.WorkingHeader);
  ResetSessionState();
  Session.TempDir = dir;
  Session.WorkingFilePath = path;
  Session.KeepWorkingFile = 1;
  Session.DisplayName = path;
  Session.CurrentFormat.sampleRate = kRate;
  Session.CurrentFormat.bitsPerSample = 16;
  Session.CurrentFormat.stereo = 1;
  Session.CurrentFormat.fileKind = FileKindWav;
  Session.DefaultFormat = Session.CurrentFormat;
  Session.WorkingHeader = CreateSoundHeader(FileKindWav, 0, false, kRate, 16, 1);
  ComputeFileInfo(path, Session.FileInfo);
}

std::vector<double> gCpSeconds;
std::string gSource, gDir;

// cp of the source file, timed before every command so that both meet the same conditions
// (page cache, write-back of earlier runs).
void TimeCp() {
  std::string copy = gDir + "cp-copy.wav";
  gCpSeconds.push_back(Seconds([&] { RunCp(gSource, copy); }));
  FileDelete(copy);
}

// One command as the main loop runs it: the handler, then the status panel's new length.
double TimeCommand(const char* name, bool (*command)()) {
  TimeCp();
  bool ok = true;
  double seconds = Seconds([&] {
    ok = command();
    ComputeFileInfo(Session.WorkingFilePath, Session.FileInfo);
  });
  if (!ok) std::fprintf(stderr, "%s failed (error %d)\n", name, Session.LastError);
  return seconds;
}

void Select(double from, double to) {
  Session.SelectionRange = {int32_t(from * kRate), int32_t(to * kRate)};
}

void RemoveTempFiles() {
  for (const std::string* path : {&Session.WorkingFilePath, &Session.UndoFilePath}) {
    if (path == &Session.WorkingFilePath ? !Session.KeepWorkingFile : !Session.KeepUndoFile) FileDelete(*path);
  }
  FileDelete(Session.ClipboardPath);
}

}  // namespace

int main(int argc, char** argv) {
  std::string base = argc > 1 ? argv[1] : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  std::string pattern = base + "/sonitrek-bench-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) return 1;
  std::string dir = std::string(name.data()) + "/";
  std::string source = (argc > 2 ? std::string(argv[2]) + "/" : dir) + "sonitrek-bench-source.wav";
  gDir = dir;
  gSource = source;
  if (!WriteSourceFile(source)) return 1;
  KitOpenHeadless();  // the please-wait box goes to the in-memory screen

  struct Row {
    const char* name;
    std::vector<double> seconds;
  } rows[] = {{"Cut 1 s", {}}, {"Paste back", {}}, {"Delete 1 s", {}}, {"Mix Paste 60 s", {}}, {"Trim", {}}};
  for (int repeat = 0; repeat < kRepeats; ++repeat) {
    OpenSource(dir, source);
    Select(300, 301);
    rows[0].seconds.push_back(TimeCommand("Cut", Cut));
    rows[1].seconds.push_back(TimeCommand("Paste", Paste));
    Select(300, 301);
    rows[2].seconds.push_back(TimeCommand("Delete", DeleteSelection));
    Select(100, 160);
    Copy();
    Select(300, 300);
    rows[3].seconds.push_back(TimeCommand("Mix Paste", MixPaste));
    Select(60, 540);
    rows[4].seconds.push_back(TimeCommand("Trim", Trim));
    RemoveTempFiles();
  }
  KitCloseDisplay();

  double cp = Median(gCpSeconds);
  std::printf("file: %lld bytes (10 min, 44.1 kHz, 16-bit stereo), median of %d runs\n",
              (long long)FindFileSize(source), kRepeats);
  std::printf("%-16s %8.3f s\n", "cp", cp);
  for (const Row& row : rows) {
    double s = Median(row.seconds);
    std::printf("%-16s %8.3f s   %5.2f x cp\n", row.name, s, s / cp);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory: %.1f MiB\n", double(usage.ru_maxrss) / 1024.0);
  FileDelete(source);
  rmdir(dir.c_str());
  return 0;
}
