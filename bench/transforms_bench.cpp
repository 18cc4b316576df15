// Times Find Peak, Normalize and Scale over the whole of a 10-minute 44.1 kHz 16-bit stereo WAV
// (about 106 MB) and of a 10-minute 8-bit mono one, against `cp` of the same file.
// Run: build/transforms_bench [temp-dir]
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/files.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_headless.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "soundfile/sound_header.h"
#include "ui/transform_commands.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr int32_t kFrames = 600 * kRate;  // ten minutes
constexpr int kRepeats = 5;

// A slow sweep at half of full scale, written a block at a time.
bool WriteSourceFile(const std::string& path, int16_t bits, int16_t stereo) {
  FileHandle file = FileCreate(path);
  if (file == kNoFile) return false;
  SoundHeader* header = CreateSoundHeader(FileKindWav, 0, false, kRate, bits, stereo);
  bool ok = header->WriteHeader(file);
  DestroySoundHeader(header);
  int channels = stereo + 1;
  std::vector<uint8_t> block;
  for (int32_t frame = 0; ok && frame < kFrames;) {
    block.clear();
    for (int32_t i = 0; i < 8192 && frame < kFrames; ++i, ++frame) {
      double t = double(frame) / kRate;
      for (int c = 0; c < channels; ++c) {
        double v = 0.5 * std::sin(2 * M_PI * (220 + 110 * c + t) * t);
        if (bits == 8) {
          block.push_back(uint8_t(128 + int(127 * v)));
        } else {
          int16_t s = int16_t(32767 * v);
          block.push_back(uint8_t(s));
          block.push_back(uint8_t(uint16_t(s) >> 8));
        }
      }
    }
    ok = FileWrite(file, block.data(), int64_t(block.size())) == int64_t(block.size());
  }
  ok = ok && FinishWavPcmHeader(file);
  return FileClose(file) && ok;
}

// The session as after opening the source file (the user's own, never deleted), all selected.
void OpenSource(const std::string& dir, const std::string& path, int16_t bits, int16_t stereo) {
  DestroySoundHeader(Session.WorkingHeader);
  ResetSessionState();
  Session.TempDir = dir;
  Session.WorkingFilePath = path;
  Session.KeepWorkingFile = 1;
  Session.CurrentFormat.sampleRate = kRate;
  Session.CurrentFormat.bitsPerSample = bits;
  Session.CurrentFormat.stereo = stereo;
  Session.CurrentFormat.fileKind = FileKindWav;
  Session.DefaultFormat = Session.CurrentFormat;
  Session.WorkingHeader = CreateSoundHeader(FileKindWav, 0, false, kRate, bits, stereo);
  ComputeFileInfo(path, Session.FileInfo);
  Session.SelectionRange = {0, Session.FileInfo.sampleCount};
}

// Scale as the user runs it: the factor typed into its dialog.
bool ScaleByHalf() {
  KitHeadlessPushText("0.5");
  KitHeadlessPushKey(kKeyEnter);
  return ScaleCommand();
}

// Removes the copies a command made; the source stays.
void RemoveTempFiles() {
  if (!Session.KeepWorkingFile) FileDelete(Session.WorkingFilePath);
  if (!Session.KeepUndoFile) FileDelete(Session.UndoFilePath);
}

void RunFile(const std::string& dir, const char* title, int16_t bits, int16_t stereo) {
  std::string source = dir + "transforms-bench-source.wav";
  if (!WriteSourceFile(source, bits, stereo)) return;
  struct Row {
    const char* name;
    bool (*command)();
    std::vector<double> seconds;
  } rows[] = {{"Find Peak", FindPeakCommand, {}},
              {"Normalize", NormalizeCommand, {}},
              {"Scale 0.50", ScaleByHalf, {}}};
  std::vector<double> cp;
  for (int repeat = 0; repeat < kRepeats; ++repeat) {
    for (Row& row : rows) {
      std::string copy = dir + "cp-copy.wav";
      cp.push_back(Seconds([&] { RunCp(source, copy); }));
      FileDelete(copy);
      OpenSource(dir, source, bits, stereo);
      bool ok = true;
      row.seconds.push_back(Seconds([&] { ok = row.command(); }));
      if (!ok) std::fprintf(stderr, "%s failed (error %d)\n", row.name, Session.LastError);
      RemoveTempFiles();
    }
  }
  double cpSeconds = Median(cp);
  std::printf("%s: %lld bytes, median of %d runs\n", title, (long long)FindFileSize(source),
              kRepeats);
  std::printf("  %-12s %8.3f s\n", "cp", cpSeconds);
  for (const Row& row : rows) {
    double s = Median(row.seconds);
    std::printf("  %-12s %8.3f s   %5.2f x cp\n", row.name, s, s / cpSeconds);
  }
  FileDelete(source);
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = MakeBenchDirectory(argc > 1 ? argv[1] : nullptr);
  if (dir.empty()) return 1;
  KitOpenHeadless();  // the boxes and the report go to the in-memory screen
  RunFile(dir, "10 min, 44.1 kHz, 16-bit stereo", 16, 1);
  RunFile(dir, "10 min, 44.1 kHz, 8-bit mono", 8, 0);
  KitCloseDisplay();
  rmdir(dir.c_str());
  return 0;
}
