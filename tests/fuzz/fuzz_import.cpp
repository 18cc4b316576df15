// A file that only the import reads: examined, and when it is taken, converted into the
// program's own 44-byte PCM WAV layout. The copy must be what the program writes: its RIFF and
// data lengths match the file, it holds whole frames of the examined layout, and a refused
// conversion leaves nothing behind. The first input byte picks the name's extension; the rest
// is the file.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "session/document_rules.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/import.h"

namespace {

const char* const kNames[] = {"in.wav", "in.au", "in.aiff", "in.voc", "in.flac", "in.ogg", "in.caf", "in"};

// The names in the scratch directory other than the run file.
int FilesIn(const std::string& dir) {
  std::vector<DirectoryEntry> entries;
  if (!ListDirectory(dir, "*", false, entries)) return -1;
  int count = 0;
  for (const DirectoryEntry& entry : entries)
    if (entry.name.rfind(".stk", 0) != 0) ++count;
  return count;
}

// The copy of a stream taken by a choice: its channels, 8 bits only where an 8-bit source's
// samples are kept (its channels as they are, or two of them picked; a mix-down needs 16), and
// the stream's rate.
void CheckCopy(const std::string& path, const SourceStream& stream, const ImportChoice& choice) {
  std::vector<uint8_t> copy = fuzz::Read(path);
  fuzz::Require(copy.size() >= 44, "the copy has its whole header");
  const uint8_t* h = copy.data();
  int64_t size = int64_t(copy.size());
  uint32_t data = GetLE32(h + 40);
  fuzz::Require(GetLE32(h) == 0x46464952 && GetLE32(h + 8) == 0x45564157, "the copy is RIFF WAVE");
  fuzz::Require(GetLE32(h + 4) == uint32_t(size - 8), "the RIFF length is the file's");
  fuzz::Require(44 + int64_t(data) + (data & 1) == size, "the data length is the file's");
  fuzz::Require(GetLE16(h + 20) == 1, "the copy is PCM");
  int channels = GetLE16(h + 22), bits = GetLE16(h + 34);
  fuzz::Require(channels == CopyChannels(choice, stream.channels), "the copy has the chosen channels");
  bool mixes = choice.take == ChannelTake::StereoMix || choice.take == ChannelTake::MonoMix;
  bool keepsEightBits = stream.eightBit && !mixes;
  fuzz::Require(bits == (keepsEightBits ? 8 : 16), "the copy has the sample size of its stream and choice");
  fuzz::Require(GetLE32(h + 24) == stream.sampleRate, "the copy keeps the rate");
  uint32_t frameBytes = uint32_t(channels * bits / 8);
  fuzz::Require(GetLE16(h + 32) == frameBytes, "the block align is one frame");
  fuzz::Require(GetLE32(h + 28) == stream.sampleRate * frameBytes, "the byte rate is rate x frame");
  fuzz::Require(data % frameBytes == 0, "the copy holds whole frames");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::Begin();
  std::string path = fuzz::Put(kNames[data[0] % 8], data + 1, size - 1);
  std::vector<uint8_t> original(data + 1, data + size);

  ImportSource source;
  if (ExamineForImport(path, source) == ImportCheck::Importable) {
    fuzz::Require(!source.streams.empty(), "an importable file has a stream to take");
    // The input's first byte also picks the stream and, for more than two channels, the take.
    ImportChoice choice;
    choice.stream = (data[0] >> 3) % source.streams.size();
    const SourceStream& stream = source.streams[choice.stream];
    fuzz::Require(stream.channels >= 1, "a stream has channels");
    if (stream.channels > 2) {
      const ChannelTake takes[] = {ChannelTake::StereoMix, ChannelTake::MonoMix, ChannelTake::TwoChannels};
      choice.take = takes[(data[0] >> 5) % 3];
      choice.first = stream.channels - 1;
      choice.second = 0;
    }
    DocumentForRules().NewCopyPath.clear();
    int calls = 0;
    // Every few inputs the conversion is cancelled part way, as Escape does.
    bool cancelLate = (data[0] & 0x80) != 0;
    ErrorCode result = ImportSoundFile(path, source, choice, [&calls, cancelLate](int percent) {
      fuzz::Require(percent >= 0 && percent <= 100, "the progress is a percentage");
      return !(cancelLate && ++calls > 1);
    });
    if (result == ErrorCode::None) {
      fuzz::Require(!DocumentForRules().NewCopyPath.empty(), "a finished import names its copy");
      CheckCopy(DocumentForRules().NewCopyPath, stream, choice);
      FileDelete(DocumentForRules().NewCopyPath);
    } else {
      fuzz::Require(DocumentForRules().NewCopyPath.empty(), "a refused import names no copy");
    }
  }
  fuzz::Require(FilesIn(fuzz::Dir()) == 1, "only the input is left in the scratch directory");
  // The user's file is only ever read.
  fuzz::Require(fuzz::Read(path) == original, "the imported file is unchanged");
  return 0;
}
