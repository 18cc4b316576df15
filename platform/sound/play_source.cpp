/*
 * Turns a play request into a source that yields sample bytes in the device's format.
 * OpenPlaySource opens the file, then either takes it as raw samples or examines its content to
 * pick a VOC, plain PCM or libsndfile source. Every range is clamped to the data present, so a
 * request beyond the end gives an empty play, not an error. The helpers take the open file by
 * reference and move it into the source only once nothing can fail any more.
 */
#include "platform/sound/play_source.h"

#include <sndfile.h>

#include <algorithm>
#include <utility>

#include "platform/layouts/file_layout.h"
#include "platform/layouts/sound_header.h"
#include "platform/sound/sndfile_stream.h"
#include "platform/sound/voc_play_source.h"

namespace kpl {

namespace {

// Sample bytes that the device takes as they lie in the file, from begin to end.
class ByteRangeSource : public PlaySource {
 public:
  ByteRangeSource(OwnedFile file, const DeviceFormat& format, int64_t begin, int64_t end)
      : PlaySource(std::move(file), format), at_(begin), end_(std::max(begin, end)) {}

  int64_t Read(uint8_t* out, int64_t capacity) override {
    // The seek waits for the first read, so a failed one is reported as a read error of the play.
    // Later reads carry on from where the last one left the file.
    if (!positioned_) {
      if (FileSeek(file_, at_) != at_) return -1;
      positioned_ = true;
    }
    int64_t want = std::min(capacity, end_ - at_);
    if (want <= 0) return 0;
    int64_t got = FileRead(file_, out, want);
    if (got > 0) at_ += got;
    return got;
  }

 private:
  int64_t at_;
  int64_t end_;
  bool positioned_ = false;
};

// The compressed WAV encodings, decoded by libsndfile to 16-bit samples.
class SndfileSource : public PlaySource {
 public:
  SndfileSource(OwnedFile file, const DeviceFormat& format, std::unique_ptr<SndfileStream> stream,
                SNDFILE* sound, int64_t frames)
      : PlaySource(std::move(file), format), stream_(std::move(stream)), sound_(sound), framesLeft_(frames) {}
  // The body runs before the members are destroyed, so libsndfile is closed while stream_ and the
  // file still exist.
  ~SndfileSource() override { sf_close(sound_); }

  int64_t Read(uint8_t* out, int64_t capacity) override {
    int64_t frames = std::min(capacity / format_.FrameBytes(), framesLeft_);
    if (frames <= 0) return 0;
    sf_count_t got = sf_readf_short(sound_, reinterpret_cast<short*>(out), frames);
    if (got < 0) return -1;
    // Zero frames end the play for good, even if the file's frame count promised more.
    framesLeft_ = got == 0 ? 0 : framesLeft_ - got;
    return got * format_.FrameBytes();
  }

 private:
  std::unique_ptr<SndfileStream> stream_;  // libsndfile reads through it until sf_close
  SNDFILE* sound_;
  int64_t framesLeft_;
};

// The frames start..end (end 0 = all) of a stretch of total frames.
void ClampRange(int64_t total, int32_t start, int32_t end, int64_t& first, int64_t& last) {
  // With a total of 100, start 30 and end 20 give 30..30, an empty play; start 30 and end 0 give
  // 30..100. A negative end also means all.
  first = std::clamp<int64_t>(start, 0, total);
  last = end > 0 ? std::clamp<int64_t>(end, first, total) : total;
}

int16_t OpenRawSource(OwnedFile& file, const PlayRequest& request, const SoundFormat& format,
                      std::unique_ptr<PlaySource>& source) {
  bool pcm = format.compression == CompressionNone &&
             (format.bitsPerSample == 8 || format.bitsPerSample == 16);
  if (!pcm || !RateIsValid(FileKindWav, format.sampleRate)) return -304;
  DeviceFormat device = PcmDeviceFormat(format.sampleRate, format.bitsPerSample, format.stereo == 1 ? 2 : 1);
  int64_t size = FileLength(file);
  if (size < 0) return -306;
  // Here start is a byte offset, while end counts frames from that offset. A 1042-byte file with
  // start 42 in 16-bit stereo holds 1000 / 4 = 250 frames; end 100 then plays bytes 42 to 442. The
  // division drops an incomplete last frame.
  int64_t begin = std::clamp<int64_t>(request.start, 0, size);
  int64_t first = 0, last = 0;
  ClampRange((size - begin) / device.FrameBytes(), 0, request.end, first, last);
  source = std::make_unique<ByteRangeSource>(std::move(file), device, begin, begin + last * device.FrameBytes());
  return 0;
}

int16_t OpenWavSource(OwnedFile& file, const FileLayout& layout, const PlayRequest& request,
                      std::unique_ptr<PlaySource>& source) {
  if (layout.wavTag == kWavTagPcm) {
    DeviceFormat device = PcmDeviceFormat(layout.format.sampleRate, layout.format.bitsPerSample, layout.channels);
    int64_t first = 0, last = 0;
    ClampRange(layout.dataBytes / device.FrameBytes(), request.start, request.end, first, last);
    source = std::make_unique<ByteRangeSource>(std::move(file), device, layout.dataStart + first * device.FrameBytes(),
                                               layout.dataStart + last * device.FrameBytes());
    return 0;
  }
  // The stream lives on the heap because libsndfile keeps using it by address; moving the pointer
  // into the source leaves that address unchanged.
  auto stream = std::make_unique<SndfileStream>(SndfileStreamFor(file, layout));
  SF_INFO info;
  SNDFILE* sound = OpenSndfileReader(*stream, info);
  if (sound == nullptr) return -304;
  int64_t first = 0, last = 0;
  ClampRange(info.frames, request.start, request.end, first, last);
  // If the seek fails, the range becomes empty, so nothing is played from the wrong position.
  if (first > 0 && sf_seek(sound, first, SEEK_SET) < 0) last = first;
  DeviceFormat device{int(layout.format.sampleRate), AUDIO_S16LSB, info.channels};
  source = std::make_unique<SndfileSource>(std::move(file), device, std::move(stream), sound, last - first);
  return 0;
}

}  // namespace

int16_t OpenPlaySource(const std::string& path, LinkRule links, const PlayRequest& request,
                       const SoundFormat& format, std::unique_ptr<PlaySource>& source) {
  OwnedFile file = FileOpenRead(path, links);
  if (file == kNoFile) return -306;
  int16_t result = 0;
  if (format.fileKind == FileKindRaw) {
    result = OpenRawSource(file, request, format, source);
  } else {
    FileLayout layout;
    result = ExamineOpenFile(file, layout) ? 0 : -306;
    if (result == 0 && layout.kind == FileKindNone) result = -305;
    // Playability is judged on the rate in the header, before the replacement below: a rate of 0
    // answers -304, and only other unsuitable rates go on to play at 11025 Hz.
    if (result == 0 && !PlayableEncoding(file, layout)) result = -304;
    // A header rate the file's kind cannot have plays at 11025 Hz, the rate the program shows
    // for such a file: the device never runs at 1 Hz or at a million.
    if (!RateIsValid(layout.kind, layout.format.sampleRate)) layout.format.sampleRate = 11025;
    if (result == 0 && layout.kind == FileKindVoc) {
      source = std::make_unique<VocPlaySource>(std::move(file), layout, request.start, request.end);
    } else if (result == 0) {
      result = OpenWavSource(file, layout, request, source);
    }
  }
  return result;  // a source that was made owns the file; otherwise it is closed here
}

bool PlayableEncoding(FileHandle file, const FileLayout& layout) {
  const SoundFormat& f = layout.format;
  bool monoOrStereo = layout.channels == 1 || layout.channels == 2;
  if (!monoOrStereo || f.sampleRate == 0) return false;
  if (layout.kind == FileKindVoc) {
    if (f.compression == CompressionNone) return true;
    // Packed VOC data is accepted in mono only.
    return f.compression >= Compression4Bit && f.compression <= Compression2Bit && !f.stereo;
  }
  if (layout.kind != FileKindWav) return false;
  if (layout.wavTag == kWavTagPcm) return f.bitsPerSample == 8 || f.bitsPerSample == 16;
  if (layout.wavTag != kWavTagALaw && layout.wavTag != kWavTagMuLaw && layout.wavTag != kWavTagImaAdpcm)
    return false;
  // A known tag is not enough for these encodings: libsndfile must also manage to open the data.
  // This trial reader is closed again, and OpenWavSource opens its own.
  SndfileStream stream = SndfileStreamFor(file, layout);
  SF_INFO info;
  SNDFILE* sound = OpenSndfileReader(stream, info);
  if (sound == nullptr) return false;
  sf_close(sound);
  return true;
}

}  // namespace kpl
