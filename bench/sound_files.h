#pragma once
// The 16-bit PCM WAV files the benchmarks work on, written a block at a time through the
// program's own file calls and header writer, and made the working file.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/layouts/sound_header.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "support/test_document.h"

namespace bench {

// frames frames of channels channels (1 or 2) at rate; sample(frame, channel) gives each value.
template <typename Sample>
bool WritePcmWav(const std::string& path, uint32_t rate, int channels, int64_t frames, Sample sample) {
  OwnedFile file = FileCreate(path);
  if (!file.IsOpen()) return false;
  std::unique_ptr<SoundHeader> header = CreateSoundHeader(FileKindWav, 0, false, rate, 16, channels == 2 ? 1 : 0);
  bool ok = header != nullptr && header->WriteHeader(file);
  std::vector<uint8_t> block;
  for (int64_t frame = 0; ok && frame < frames;) {
    block.clear();
    for (int i = 0; i < 65536 && frame < frames; ++i, ++frame) {
      for (int c = 0; c < channels; ++c) {
        auto s = uint16_t(sample(frame, c));
        block.push_back(uint8_t(s));
        block.push_back(uint8_t(s >> 8));
      }
    }
    ok = FileWrite(file, block.data(), int64_t(block.size())) == int64_t(block.size());
  }
  ok = ok && FinishWavPcmHeader(file);
  return file.Close() && ok;
}

// A stereo 440 Hz tone whose level rises from silence to full scale over the file.
inline bool WriteRisingTone(const std::string& path, uint32_t rate, int64_t frames) {
  return WritePcmWav(path, rate, 2, frames, [&](int64_t frame, int) {
    double v = double(frame) / double(frames) * std::sin(2 * M_PI * 440 * double(frame) / rate);
    return int16_t(32767 * v);
  });
}

// Makes the 16-bit stereo WAV at path the session's working file, with its figures.
inline void UseStereoWavAsWorkingFile(const std::string& path, uint32_t rate) {
  TestDocument().WorkingFilePath = path;
  Session.CurrentFormat.fileKind = FileKindWav;
  Session.CurrentFormat.sampleRate = rate;
  Session.CurrentFormat.bitsPerSample = 16;
  Session.CurrentFormat.stereo = 1;
  ComputeFileInfo(path, TestDocument().FileInfo);
}

}  // namespace bench
