/*
 * Builds sound and clipboard files byte by byte in memory and sets up a test session around them.
 * A test's format and sample bytes go through SoundFile to UseWorkingFile, which writes the file
 * to disk and makes the shared session and document state match it. SetUp resets that state before
 * a test, and TearDown releases what would outlive it. The screen fixture wraps the same pair: it
 * opens the headless kit after the base set-up and closes it before the base tear-down.
 */
#include "support/edit_fixture.h"

#include <cstdint>

#include "edit/overview.h"
#include "edit/undo.h"
#include "platform/file_failure.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_headless.h"
#include "platform/layouts/sound_header.h"
#include "session/screen_events.h"
#include "soundfile/copy_buffer.h"
#include "soundfile/file_info.h"
#include "soundfile/temp_files.h"
#include "support/test_document.h"
#include "ui/main_screen.h"

Bytes SamplePattern(size_t count, uint8_t seed) {
  Bytes bytes(count);
  for (size_t i = 0; i < count; ++i) {
    // 37 is odd, so each block of 256 bytes runs through all byte values; the 11 added per block
    // shifts the next one, and the sequence repeats only after 65536 bytes.
    uint8_t b = uint8_t(seed + i * 37 + (i >> 8) * 11);
    bytes[i] = (b == 0x80 || b == 0x00) ? uint8_t(b + 1) : b;
  }
  return bytes;
}

// Takes the half-open range from..to; nothing is checked, so from <= to <= bytes.size() must hold.
Bytes Slice(const Bytes& bytes, size_t from, size_t to) {
  return Bytes(bytes.begin() + long(from), bytes.begin() + long(to));
}

Bytes Repeated(size_t count, uint8_t value) { return Bytes(count, value); }

namespace {

// The file header the program writes (version 1.10 and its check value).
void AppendVocFileHeader(Bytes& b) {
  AppendText(b, "Creative Voice File");
  b.push_back(0x1A);
  AppendLE16(b, 26);
  AppendLE16(b, 0x010A);
  AppendLE16(b, 0x1129);
}

}  // namespace

Bytes VocExtendedFile(uint32_t rate, int channels, const Bytes& data) {
  Bytes b;
  AppendVocFileHeader(b);
  b.push_back(8);
  AppendLE24(b, 4);
  // The rate here covers both channels: 22050 Hz stereo gives 65536 - 256000000 / 44100 = 65536 -
  // 5804 = 59732.
  AppendLE16(b, uint16_t(65536 - 256000000u / (rate * uint32_t(channels))));
  b.push_back(0);
  b.push_back(uint8_t(channels - 1));
  b.push_back(1);
  // The block length counts the rate byte and the byte after it as well as the data, hence the 2.
  AppendLE24(b, uint32_t(data.size() + 2));
  // Truncates where VocPlainFile rounds: 44100 Hz gives 256 - 22 = 234 here and 256 - 23 = 233
  // there.
  b.push_back(uint8_t(256 - 1000000 / rate));
  b.push_back(channels == 2 ? 0x80 : 0x00);
  b.insert(b.end(), data.begin(), data.end());
  b.push_back(0);
  return b;
}

Bytes VocPlainFile(uint32_t rate, int channels, const Bytes& data) {
  Bytes b;
  AppendVocFileHeader(b);
  b.push_back(1);
  AppendLE24(b, uint32_t(data.size() + 2));
  b.push_back(uint8_t(256 - (1000000 + rate / 2) / rate));
  b.push_back(channels == 2 ? 0x80 : 0x00);
  b.insert(b.end(), data.begin(), data.end());
  b.push_back(0);
  return b;
}

Bytes SoundFile(const SoundFormat& format, const Bytes& data, bool vocExtended) {
  int channels = format.stereo == 1 ? 2 : 1;
  if (format.fileKind == FileKindWav) return PcmWav(uint16_t(channels), format.sampleRate, uint16_t(format.bitsPerSample), data);
  return vocExtended ? VocExtendedFile(format.sampleRate, channels, data)
                     : VocPlainFile(format.sampleRate, channels, data);
}

Bytes ClipboardFile(const std::string& name, int32_t start, int32_t end, uint16_t seconds,
                    uint8_t hundredths, uint32_t rate, int bits, int stereo, int kind,
                    const Bytes& data) {
  Bytes b(13, 0);
  // At most 12 characters are copied, so the 13-byte name field always ends in a zero.
  for (size_t i = 0; i < name.size() && i < 12; ++i) b[i] = uint8_t(name[i]);
  int frameBytes = (stereo == 1 ? 2 : 1) * (bits / 8);
  // Bits below 8 make frameBytes 0; the check then avoids a division by zero and leaves the range
  // at 0..0.
  if (start == 0 && end == 0 && frameBytes > 0) end = int32_t(data.size() / size_t(frameBytes));
  AppendLE32(b, uint32_t(start));
  AppendLE32(b, uint32_t(end));
  AppendLE16(b, seconds);
  b.push_back(hundredths);
  AppendLE32(b, rate);
  AppendLE16(b, uint16_t(bits));
  AppendLE16(b, uint16_t(stereo));
  AppendLE16(b, uint16_t(kind));
  AppendLE16(b, 0);
  b.insert(b.end(), 6, 0);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

namespace {

size_t FrameBytesOf(const SoundFormat& format) {
  return size_t(format.bitsPerSample / 8 * (format.stereo == 1 ? 2 : 1));
}

// Each row ends in a newline, so a text that wraps onto a second row is not found by a search for
// it in one piece.
std::string ScreenText() {
  std::string text;
  for (int row = 0; row < kKitScreenRows; ++row) text += KitHeadlessRowText(row) + "\n";
  return text;
}

}  // namespace

void EditEngineTest::SetUp() {
  ResetSessionState();
  // A file made again at a name of the last test may look the same on disk (same inode, size
  // and time stamp within the clock's step): its peak index is not carried over.
  ForgetOverview();
  Session.TempDir = dir.path();
  Session.AutoRewind = 1;
  InstallScreenEvents({});
}

// The base set-up installs empty screen events, so the main screen's handlers have to be installed
// after it.
void EditTest::SetUp() {
  EditEngineTest::SetUp();
  KitOpenHeadless();
  InstallMainScreenEvents();
  screens.clear();
  // Runs when no scripted key is left: it records the screen and answers Escape, so a waiting
  // message box closes instead of blocking the test.
  KitHeadlessSetOutOfKeys([this] {
    screens.push_back(ScreenText());
    return kKeyEscape;
  });
}

bool EditTest::Shown(const std::string& text) const {
  for (const std::string& screen : screens) {
    if (screen.find(text) != std::string::npos) return true;
  }
  return false;
}

bool EditTest::ScreenNowShows(const std::string& text) const {
  return ScreenText().find(text) != std::string::npos;
}

// The handlers go before the display closes, so no event can draw on a closed kit.
void EditTest::TearDown() {
  InstallScreenEvents({});
  KitCloseDisplay();
  EditEngineTest::TearDown();
}

void EditEngineTest::TearDown() {
  InstallScreenEvents({});
  ClearFileFailure();
  FinishDeletingFiles();  // the data of files deleted in steps, still held open
  // Lifts any limit a test has set, since it would otherwise carry over into the next one.
  SetCopyBufferMemoryLimit(SIZE_MAX);
  TestDocument().WorkingHeader.reset();
}

// TearDown and SetUp are virtual, so in an EditTest this also reopens the kit and empties the
// recorded screens.
void EditEngineTest::StartOver() {
  TearDown();
  for (const ScopedTempDir* d : {&dir, &home}) {
    for (const std::string& name : d->Names()) FileDelete(*d / name);
  }
  SetUp();
}

// frames is stored as given and not checked against the file's data.
void EditEngineTest::UseWorkingFile(const Bytes& file, const SoundFormat& format, int32_t frames,
                              bool vocExtended, bool usersOwn) {
  std::string path = usersOwn ? home / "take.wav" : dir / "stkwork01";
  WriteFileBytes(path, file);
  TestDocument().WorkingFilePath = path;
  TestDocument().KeepWorkingFile = usersOwn ? 1 : 0;
  TestDocument().DisplayName = usersOwn ? path : "";
  Session.CurrentFormat = format;
  Session.DefaultFormat = format;
  // Set before the header object is created, which takes this flag as an argument; it stays 0 for
  // a WAV file.
  TestDocument().WorkingVocExtended = format.fileKind == FileKindVoc && vocExtended ? 1 : 0;
  TestDocument().WorkingHeader.reset();
  TestDocument().WorkingHeader = CreateSoundHeader(format.fileKind, format.compression,
                                            TestDocument().WorkingVocExtended != 0, format.sampleRate,
                                            format.bitsPerSample, format.stereo);
  TestDocument().FileInfo.fileSize = int64_t(file.size());
  TestDocument().FileInfo.sampleCount = frames;
}

void EditEngineTest::UseSamples(const SoundFormat& format, const Bytes& data, bool vocExtended) {
  // An incomplete last frame is not counted: 7 bytes of 16-bit stereo make 1 frame.
  UseWorkingFile(SoundFile(format, data, vocExtended), format,
                 int32_t(data.size() / FrameBytesOf(format)), vocExtended);
}

void EditEngineTest::RefreshCount() { MeasureWorkingFile(); }

// An empty clipboard file has size 0 and so counts as existing.
bool EditEngineTest::ClipboardExists() const { return FindFileSize(dir / "~STKCLIP.TMP") >= 0; }

std::set<std::string> EditEngineTest::AllowedNames() const {
  std::set<std::string> names = {"~STKCLIP.TMP"};
  for (const std::string* path : {&TestDocument().WorkingFilePath, &TestDocument().UndoFilePath}) {
    // Cuts off exactly dir.path(), which must end in its slash for the rest to be a bare name; a
    // user's own file under home is not added.
    if (path->rfind(dir.path(), 0) == 0) names.insert(path->substr(dir.path().size()));
  }
  return names;
}

void EditEngineTest::ExpectOnlySessionFiles() const {
  std::set<std::string> allowed = AllowedNames();
  for (const std::string& name : dir.Names()) {
    EXPECT_TRUE(allowed.count(name)) << "stray file in the temp directory: " << name;
  }
}

Bytes Words(std::initializer_list<int> samples) {
  Bytes out;
  for (int s : samples) AppendLE16(out, uint16_t(int16_t(s)));
  return out;
}

Bytes Silence(const SoundFormat& format, size_t frames) {
  return Bytes(frames * FrameBytesOf(format), format.bitsPerSample == 8 ? 0x80 : 0x00);
}

// The frame must already lie within data. In 16-bit stereo, frame 3, channel 1 starts at 3 * 4 + 2
// = 14, and -2 is stored there as FE FF.
void PutSample(Bytes& data, const SoundFormat& format, size_t frame, int channel, int value) {
  size_t bytes = size_t(format.bitsPerSample / 8);
  size_t at = frame * FrameBytesOf(format) + size_t(channel) * bytes;
  data[at] = uint8_t(value);
  if (bytes == 2) data[at + 1] = uint8_t(uint16_t(int16_t(value)) >> 8);
}
