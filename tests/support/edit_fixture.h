#pragma once
// Fixtures for the edit tests: small WAV, VOC and clipboard files built byte by byte, and a
// session with a working file in a fresh temp directory.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "session/session_state.h"
#include "support/sound_fixtures.h"
#include "support/test_files.h"
#include "support/test_document.h"

// Sample bytes that repeat only after a long stretch and never sit at the silence values.
Bytes SamplePattern(size_t count, uint8_t seed);
Bytes Slice(const Bytes& bytes, size_t from, size_t to);
Bytes Repeated(size_t count, uint8_t value);

// A one-block VOC file with the extended (40-byte) or plain (32-byte) header, the data and the
// terminator byte.
Bytes VocExtendedFile(uint32_t rate, int channels, const Bytes& data);
Bytes VocPlainFile(uint32_t rate, int channels, const Bytes& data);
// A WAV or VOC file of the format (stereo 1: two channels) holding the data.
Bytes SoundFile(const SoundFormat& format, const Bytes& data, bool vocExtended = true);
// A clipboard file: the 42-byte header and the data. start and end 0 stand for the range
// 0..frames of the data (the program takes only a clipboard whose range fits its data).
Bytes ClipboardFile(const std::string& name, int32_t start, int32_t end, uint16_t seconds,
                    uint8_t hundredths, uint32_t rate, int bits, int stereo, int kind,
                    const Bytes& data);


// A session with a working file in a fresh temp directory, for the engine's tests: no kit is
// open and no screen events are installed, so nothing can be shown.
class EditEngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A fresh session and empty directories, for cases run in a loop.
  void StartOver();
  // Makes the file the working file: written into the temp directory as a temporary copy of the
  // program, or elsewhere as the user's own file, with its format, header object and FileInfo.
  void UseWorkingFile(const Bytes& file, const SoundFormat& format, int32_t frames,
                      bool vocExtended = true, bool usersOwn = false);
  // The working file: the sample bytes in a file of the format (kind, rate, bits, channels).
  void UseSamples(const SoundFormat& format, const Bytes& data, bool vocExtended = true);
  // The frame count as the status panel would compute it after a command.
  void RefreshCount();
  Bytes Working() const { return ReadFileBytes(TestDocument().WorkingFilePath); }
  Bytes Clipboard() const { return ReadFileBytes(dir / "~STKCLIP.TMP"); }
  bool ClipboardExists() const;
  void PutClipboard(const Bytes& file) const { WriteFileBytes(dir / "~STKCLIP.TMP", file); }
  void Select(int32_t start, int32_t end) { Session.SelectionRange = {start, end}; }
  // The names the temp directory may hold: the working file, the undo file and the clipboard.
  std::set<std::string> AllowedNames() const;
  void ExpectOnlySessionFiles() const;

  ScopedTempDir dir;
  ScopedTempDir home;  // where the user's own files live
};

// The same with the kit's headless backend open and the main screen's event handlers installed,
// for what the user is shown.
class EditTest : public EditEngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // True when a screen the kit showed while waiting for a key held the text (message boxes are
  // answered with Escape).
  bool Shown(const std::string& text) const;
  bool ScreenNowShows(const std::string& text) const;

  std::vector<std::string> screens;  // the whole screen each time the kit waited for a key
};

// 16-bit samples as little-endian bytes.
Bytes Words(std::initializer_list<int> samples);
// count frames of silence (128 for 8 bits, 0 for 16 bits) of the format.
Bytes Silence(const SoundFormat& format, size_t frames);
// Puts a sample (a byte, or a 16-bit word) into frame, channel of the sample bytes.
void PutSample(Bytes& data, const SoundFormat& format, size_t frame, int channel, int value);
