#include "soundfile/import.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "platform/files.h"
#include "platform/sound/sndfile_stream.h"
#include "session/error_codes.h"
#include "session/screen_events.h"
#include "session/session_state.h"
#include "soundfile/sample_conversion.h"
#include "soundfile/sound_header.h"
#include "soundfile/temp_files.h"

namespace {

constexpr int64_t kBlockFrames = 8192;
constexpr int kWavPcmHeaderBytes = 44;

// libsndfile reading an open file through the program's file services.
struct SndfileReader {
  FileHandle file = kNoFile;
  kpl::SndfileStream stream;
  SNDFILE* sound = nullptr;
  SF_INFO info{};

  bool Open(const std::string& path) {
    file = FileOpenRead(path);
    if (file == kNoFile) return false;
    stream = kpl::SndfileStream{file, -1, 0};
    sound = kpl::OpenSndfileReader(stream, info);
    return sound != nullptr;
  }
  ~SndfileReader() {
    if (sound != nullptr) sf_close(sound);
    if (file != kNoFile) FileClose(file);
  }
};

bool EightBitPcm(const SF_INFO& info) {
  int subtype = info.format & SF_FORMAT_SUBMASK;
  return subtype == SF_FORMAT_PCM_U8 || subtype == SF_FORMAT_PCM_S8;
}

ImportCheck Check(const SF_INFO& info) {
  if (info.channels < 1 || info.channels > 2) return ImportCheck::TooManyChannels;
  if (info.samplerate < int(kImportLowestRate) || info.samplerate > int(kImportHighestRate)) {
    return ImportCheck::RateOutOfRange;
  }
  return ImportCheck::Importable;
}

// How libsndfile delivers the samples of a source: integer PCM as integers (16-bit words for
// up to 16 bits, 32-bit words for 24 and 32 bits), floating point as such, and every other
// encoding decoded to doubles.
DecodedSamples DecodedKindOf(const SF_INFO& info) {
  switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_16: return DecodedSamples::Int16;
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32: return DecodedSamples::Int32;
    case SF_FORMAT_FLOAT: return DecodedSamples::Float;
    default: return DecodedSamples::Double;
  }
}

// 16-, 24- and 32-bit PCM stored in this machine's byte order are read as the file holds them
// (one read a block, where libsndfile's own conversion reads a few kilobytes at a time) and
// converted here; true with the kind of those bytes.
bool RawKindOf(SNDFILE* sound, const SF_INFO& info, DecodedSamples& kind) {
  if (sf_command(sound, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) != SF_FALSE) return false;
  switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_16: kind = DecodedSamples::Int16; return true;
    case SF_FORMAT_PCM_24: kind = DecodedSamples::Packed24; return true;
    case SF_FORMAT_PCM_32: kind = DecodedSamples::Int32; return true;
    default: return false;
  }
}

// Reads up to frames frames of the kind; the frames read, negative on failure.
sf_count_t ReadDecoded(SNDFILE* sound, bool raw, DecodedSamples kind, int channels, void* into, sf_count_t frames) {
  if (raw) {
    sf_count_t frameBytes = sf_count_t(DecodedSampleBytes(kind)) * channels;
    sf_count_t got = sf_read_raw(sound, into, frames * frameBytes);
    return got < 0 ? got : got / frameBytes;
  }
  switch (kind) {
    case DecodedSamples::Int16: return sf_readf_short(sound, static_cast<short*>(into), frames);
    case DecodedSamples::Int32: return sf_readf_int(sound, static_cast<int*>(into), frames);
    case DecodedSamples::Float: return sf_readf_float(sound, static_cast<float*>(into), frames);
    case DecodedSamples::Packed24:
    case DecodedSamples::Double: break;
  }
  return sf_readf_double(sound, static_cast<double*>(into), frames);
}

struct Conversion {
  SndfileReader reader;
  std::string tempPath;
  FileHandle target = kNoFile;
};

int16_t Convert(Conversion& c, const std::string& path, const ConversionProgress& progress) {
  if (!c.reader.Open(path)) return c.reader.file == kNoFile ? ErrSystem : ErrCorruptFile;
  const SF_INFO& info = c.reader.info;
  if (Check(info) != ImportCheck::Importable) return ErrCorruptFile;
  const int channels = info.channels;
  const bool eightBit = EightBitPcm(info);
  DecodedSamples kind = DecodedKindOf(info);
  const bool raw = RawKindOf(c.reader.sound, info, kind);
  const int64_t sampleBytes = eightBit ? 1 : 2;
  // The copy's RIFF size must describe it (a length libsndfile does not know counts as too long).
  const int64_t mostFrames = (int64_t(UINT32_MAX) - kWavPcmHeaderBytes - 1) / (channels * sampleBytes);
  if (info.frames < 0 || info.frames > mostFrames) return ErrSizeLimit;
  const size_t blockSamples = size_t(kBlockFrames * channels);
  // Doubles, the widest kind, keep the decoded block aligned for every kind.
  std::unique_ptr<double[]> decoded(new (std::nothrow) double[blockSamples * DecodedSampleBytes(kind) / sizeof(double) + 1]);
  std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[blockSamples * 2]);
  if (decoded == nullptr || out == nullptr) return ErrNoMemory;

  c.tempPath = CreateTempFile();
  if (c.tempPath.empty()) return ErrSystem;
  c.target = FileOpenReadWrite(c.tempPath, LinkRule::Refuse);
  if (c.target == kNoFile) return ErrSystem;
  SoundHeader* header = CreateSoundHeader(FileKindWav, CompressionNone, false, uint32_t(info.samplerate),
                                          int16_t(sampleBytes * 8), int16_t(channels - 1));
  if (header == nullptr) return ErrNoMemory;
  bool written = header->WriteHeader(c.target);
  DestroySoundHeader(header);
  if (!written) return ErrSystem;

  if (progress && !progress(0)) return kConversionCancelled;
  int64_t done = 0;
  for (;;) {
    sf_count_t got = ReadDecoded(c.reader.sound, raw, kind, channels, decoded.get(), kBlockFrames);
    if (got < 0) return ErrCorruptFile;
    if (got == 0) break;
    int64_t samples = int64_t(got) * channels;
    StoreDecodedSamples(kind, decoded.get(), samples, int(sampleBytes * 8), out.get());
    if (FileWrite(c.target, out.get(), samples * sampleBytes) != samples * sampleBytes) return ErrSystem;
    done += got;
    int percent = info.frames > 0 ? int(std::min<int64_t>(100, done * 100 / info.frames)) : 100;
    if (progress && !progress(percent)) return kConversionCancelled;
  }
  if (c.reader.stream.readFailed) return ErrSystem;  // not the end of the source: a read error
  if (!FinishWavPcmHeader(c.target)) return ErrSystem;
  FileHandle target = c.target;
  c.target = kNoFile;
  return FileClose(target) ? ErrNone : ErrSystem;  // a late write error shows up here
}

}  // namespace

ImportCheck ExamineForImport(const std::string& path, ImportSource& source) {
  source = {};
  SndfileReader reader;
  if (!reader.Open(path)) return ImportCheck::NotSound;
  source.channels = reader.info.channels;
  source.sampleRate = uint32_t(reader.info.samplerate > 0 ? reader.info.samplerate : 0);
  source.bitsPerSample = EightBitPcm(reader.info) ? 8 : 16;
  source.frames = reader.info.frames;
  return Check(reader.info);
}

int16_t ImportSoundFile(const std::string& path, const ConversionProgress& progress) {
  NotifyProgress(true);
  Conversion c;
  errno = 0;
  int16_t result = Convert(c, path, progress);
  int error = errno;
  if (c.target != kNoFile) FileClose(c.target);
  if (result == ErrNone) {
    Session.NewCopyPath = c.tempPath;
    Session.NewCopyVocExtended = 0;
  } else if (!c.tempPath.empty()) {
    FileDelete(c.tempPath);
  }
  errno = error;
  NotifyProgress(false);
  return result;
}
