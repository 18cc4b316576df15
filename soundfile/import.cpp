/*
 * Decodes a mono or stereo sound with libsndfile and writes it out as a plain PCM WAV temporary
 * file. ExamineForImport only opens the source and checks it; ImportSoundFile runs Convert, which
 * applies the same check before it makes a file. Samples go in blocks from libsndfile to a short
 * or double buffer, through one of the Store functions to output bytes, and then to disk.
 * Conversion keeps the handles and the temporary path outside Convert, so that Convert can return
 * at any step and leave the cleanup to ImportSoundFile.
 */
#include "soundfile/import.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/sound/sndfile_stream.h"
#include "session/error_codes.h"
#include "session/screen_events.h"
#include "session/session_state.h"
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

  // On failure, file tells the two causes apart: it is kNoFile when the open failed, and still set
  // when libsndfile refused the contents. Convert picks its error code from that.
  bool Open(const std::string& path) {
    file = FileOpenRead(path);
    if (file == kNoFile) return false;
    stream = kpl::SndfileStream{file, -1, 0};
    sound = kpl::OpenSndfileReader(stream, info);
    return sound != nullptr;
  }
  ~SndfileReader() {
    // The decoder goes first, since it works on the open file beneath it.
    if (sound != nullptr) sf_close(sound);
    if (file != kNoFile) FileClose(file);
  }
};

bool EightBitPcm(const SF_INFO& info) {
  int subtype = info.format & SF_FORMAT_SUBMASK;
  return subtype == SF_FORMAT_PCM_U8 || subtype == SF_FORMAT_PCM_S8;
}

bool SixteenBitPcm(const SF_INFO& info) { return (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16; }

ImportCheck Check(const SF_INFO& info) {
  if (info.channels < 1 || info.channels > 2) return ImportCheck::TooManyChannels;
  if (info.samplerate < int(kImportLowestRate) || info.samplerate > int(kImportHighestRate)) {
    return ImportCheck::RateOutOfRange;
  }
  return ImportCheck::Importable;
}

// 8-bit sources: libsndfile gives (u8 - 128) << 8 exactly; back to unsigned bytes.
void StoreEightBit(const int16_t* in, uint8_t* out, int64_t count) {
  // The shift keeps the sign: -32768 gives -128 and then byte 0, 0 gives 128, and 32512 gives 127
  // and then 255.
  for (int64_t i = 0; i < count; ++i) out[i] = uint8_t((in[i] >> 8) + 128);
}

// Every other source, read as values in -1..1: to 16 bits, rounded to nearest (halves up) and
// clipped. For integer sources this is exact arithmetic: v / 2^n scaled by 2^15 plus one half.
void StoreSixteenBit(const double* in, uint8_t* out, int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    // 0.5 becomes 49152.5, is cut to 49152 and ends as 16384; 1.0 becomes 65536.5, is clipped to
    // 65535 and ends as 32767.
    double v = in[i] * 32768.0 + 32768.5;  // offset so that truncation rounds down
    // NaN is the one value unequal to itself. It has to be caught before the clip, which would
    // turn it into 0 and so into -32768.
    v = v == v ? v : 32768.0;              // NaN: silence
    v = v >= 0.0 ? v : 0.0;
    v = v <= 65535.0 ? v : 65535.0;
    int16_t sample = int16_t(int32_t(v) - 32768);
    PutLE16(out + 2 * i, uint16_t(sample));
  }
}

void StoreSixteenBitExact(const int16_t* in, uint8_t* out, int64_t count) {
  for (int64_t i = 0; i < count; ++i) PutLE16(out + 2 * i, uint16_t(in[i]));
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
  const bool exact16 = SixteenBitPcm(info);
  const int64_t sampleBytes = eightBit ? 1 : 2;
  // The copy's RIFF size must describe it (a length libsndfile does not know counts as too long).
  const int64_t mostFrames = (int64_t(UINT32_MAX) - kWavPcmHeaderBytes - 1) / (channels * sampleBytes);
  // For 16-bit stereo the limit is 4294967250 / 4 = 1073741812 frames. Refusing here, before the
  // temporary file exists, leaves nothing to delete.
  if (info.frames < 0 || info.frames > mostFrames) return ErrSizeLimit;
  const bool readsWide = !eightBit && !exact16;  // decoded as values in -1..1
  const size_t blockSamples = size_t(kBlockFrames * channels);
  std::unique_ptr<double[]> wide(readsWide ? new (std::nothrow) double[blockSamples] : nullptr);
  std::unique_ptr<int16_t[]> narrow(readsWide ? nullptr : new (std::nothrow) int16_t[blockSamples]);
  // Two bytes a sample fit both output widths: 32768 bytes for a stereo block, of which 8-bit
  // sound fills half.
  std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[blockSamples * 2]);
  if ((readsWide ? wide == nullptr : narrow == nullptr) || out == nullptr) return ErrNoMemory;

  // Kept in c at once, so that ImportSoundFile can delete the file if a later step fails.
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
    sf_count_t got = readsWide ? sf_readf_double(c.reader.sound, wide.get(), kBlockFrames)
                               : sf_readf_short(c.reader.sound, narrow.get(), kBlockFrames);
    if (got < 0) return ErrCorruptFile;
    if (got == 0) break;
    int64_t samples = int64_t(got) * channels;
    if (eightBit) {
      StoreEightBit(narrow.get(), out.get(), samples);
    } else if (exact16) {
      StoreSixteenBitExact(narrow.get(), out.get(), samples);
    } else {
      StoreSixteenBit(wide.get(), out.get(), samples);
    }
    if (FileWrite(c.target, out.get(), samples * sampleBytes) != samples * sampleBytes) return ErrSystem;
    done += got;
    // With 20000 frames the first full block gives 819200 / 20000 = 40. The cap covers a source
    // that yields more frames than it announced, and a count of 0 is never divided by.
    int percent = info.frames > 0 ? int(std::min<int64_t>(100, done * 100 / info.frames)) : 100;
    if (progress && !progress(percent)) return kConversionCancelled;
  }
  if (c.reader.stream.readFailed) return ErrSystem;  // not the end of the source: a read error
  if (!FinishWavPcmHeader(c.target)) return ErrSystem;
  FileHandle target = c.target;
  // Cleared before the close, so that ImportSoundFile does not close the handle again even if this
  // close fails.
  c.target = kNoFile;
  return FileClose(target) ? ErrNone : ErrSystem;  // a late write error shows up here
}

}  // namespace

ImportCheck ExamineForImport(const std::string& path, ImportSource& source) {
  source = {};
  SndfileReader reader;
  if (!reader.Open(path)) return ImportCheck::NotSound;
  // The details are filled in even when Check then refuses the file; only NotSound leaves the
  // defaults.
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
