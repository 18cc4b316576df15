#include "soundfile/ffmpeg_import.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include <dlfcn.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/layouts/sound_header.h"
#include "session/error_codes.h"

namespace {

constexpr int kIoBufferBytes = 32768;

// No block FFmpeg takes for one thing of a sound file comes near this; a damaged file's sizes
// can ask for far more (a 2 GB tag in a 2 KB file), which is then refused instead.
constexpr size_t kMostFfmpegBlockBytes = size_t(64) << 20;

// The calls of FFmpeg's libraries the import makes. The libraries are loaded when a file first
// needs them, not when the program starts: they and the libraries they pull in hold some 20 MB
// of memory, which a run that never meets such a file does not pay.
#define SONITREK_FFMPEG_CALLS(X) \
  X(av_channel_layout_channel_from_index) \
  X(av_dict_get) \
  X(av_frame_alloc) \
  X(av_frame_free) \
  X(av_frame_unref) \
  X(av_free) \
  X(av_freep) \
  X(av_get_bits_per_sample) \
  X(av_get_packed_sample_fmt) \
  X(av_log_set_level) \
  X(av_malloc) \
  X(av_max_alloc) \
  X(av_packet_alloc) \
  X(av_packet_free) \
  X(av_packet_unref) \
  X(av_read_frame) \
  X(av_rescale_q) \
  X(avcodec_alloc_context3) \
  X(avcodec_descriptor_get) \
  X(avcodec_find_decoder) \
  X(avcodec_free_context) \
  X(avcodec_open2) \
  X(avcodec_parameters_to_context) \
  X(avcodec_receive_frame) \
  X(avcodec_send_packet) \
  X(avformat_alloc_context) \
  X(avformat_close_input) \
  X(avformat_find_stream_info) \
  X(avformat_open_input) \
  X(avio_alloc_context) \
  X(avio_context_free) \
  X(avio_seek) \
  X(swr_alloc_set_opts2) \
  X(swr_convert) \
  X(swr_free) \
  X(swr_init)

struct FfmpegCalls {
#define SONITREK_FFMPEG_CALL(name) decltype(&::name) name = nullptr;
  SONITREK_FFMPEG_CALLS(SONITREK_FFMPEG_CALL)
#undef SONITREK_FFMPEG_CALL
};

FfmpegCalls gCalls;

// Loads the libraries of the versions the program was built with, once. FFmpeg prints what it
// notices about a file (nothing of it may reach the terminal), and takes a damaged file's sizes
// at its word: it gets no block larger than it could need. False when they cannot be loaded.
bool LoadFfmpeg() {
  static const bool loaded = [] {
    const std::string libraries[] = {"libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR),
                                     "libswresample.so." + std::to_string(LIBSWRESAMPLE_VERSION_MAJOR),
                                     "libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR),
                                     "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR)};
    std::vector<void*> handles;
    for (const std::string& library : libraries) {
      void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle == nullptr) return false;
      handles.push_back(handle);
    }
    auto find = [&](const char* name) -> void* {
      for (void* handle : handles) {
        if (void* call = dlsym(handle, name)) return call;
      }
      return nullptr;
    };
    bool all = true;
#define SONITREK_FFMPEG_CALL(name) \
  gCalls.name = reinterpret_cast<decltype(gCalls.name)>(find(#name)); \
  all = all && gCalls.name != nullptr;
    SONITREK_FFMPEG_CALLS(SONITREK_FFMPEG_CALL)
#undef SONITREK_FFMPEG_CALL
    if (!all) return false;
    gCalls.av_log_set_level(AV_LOG_QUIET);
    gCalls.av_max_alloc(kMostFfmpegBlockBytes);
    return true;
  }();
  return loaded;
}

// The calls, once LoadFfmpeg has loaded them.
const FfmpegCalls& Ff() { return gCalls; }

// A demuxer that would open other files or addresses (playlists, concatenations, references)
// gets nothing: the import reads the one file the user chose.
int RefuseOtherFiles(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

// The file opened through the program's file services, and libavformat on it.
class Input {
 public:
  ~Input() {
    if (format_ != nullptr) Ff().avformat_close_input(&format_);
    if (io_ != nullptr) {
      Ff().av_freep(&io_->buffer);
      Ff().avio_context_free(&io_);
    }
  }

  // ErrorCode::None, or why the file cannot be read as a container FFmpeg knows.
  ErrorCode Open(const std::string& path) {
    if (!LoadFfmpeg()) return ErrorCode::CorruptFile;  // as a file FFmpeg does not read
    file_ = FileOpenRead(path);
    if (!file_.IsOpen()) return ErrorCode::System;
    size_ = FileLength(file_);
    auto* buffer = static_cast<unsigned char*>(Ff().av_malloc(kIoBufferBytes));
    if (buffer == nullptr) return ErrorCode::NoMemory;
    io_ = Ff().avio_alloc_context(buffer, kIoBufferBytes, 0, this, ReadPacket, nullptr, Seek);
    if (io_ == nullptr) {
      Ff().av_free(buffer);
      return ErrorCode::NoMemory;
    }
    format_ = Ff().avformat_alloc_context();
    if (format_ == nullptr) return ErrorCode::NoMemory;
    format_->pb = io_;
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    format_->io_open = RefuseOtherFiles;
    // On failure avformat_open_input frees the context itself.
    if (Ff().avformat_open_input(&format_, path.c_str(), nullptr, nullptr) < 0) return Failure();
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
      if (format_->streams[i]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) format_->streams[i]->discard = AVDISCARD_ALL;
    }
    if (Ff().avformat_find_stream_info(format_, nullptr) < 0) return Failure();
    return ErrorCode::None;
  }

  AVFormatContext* Format() const { return format_; }
  // Why reading stopped: a failed read of the file, or content FFmpeg cannot take.
  ErrorCode Failure() const { return readFailed_ ? ErrorCode::System : ErrorCode::CorruptFile; }
  int Percent() const {
    int64_t at = io_ != nullptr ? Ff().avio_seek(io_, 0, SEEK_CUR) : 0;
    return size_ > 0 ? int(std::clamp<int64_t>(at * 100 / size_, 0, 100)) : 0;
  }

 private:
  static int ReadPacket(void* opaque, uint8_t* buffer, int size) {
    auto* input = static_cast<Input*>(opaque);
    int64_t got = FileRead(input->file_, buffer, size);
    if (got < 0) {
      input->readFailed_ = true;
      return AVERROR(EIO);
    }
    return got == 0 ? AVERROR_EOF : int(got);
  }

  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* input = static_cast<Input*>(opaque);
    switch (whence & ~AVSEEK_FORCE) {
      case AVSEEK_SIZE: return input->size_;
      case SEEK_SET: return FileSeek(input->file_, offset, SeekFrom::Start);
      case SEEK_CUR: return FileSeek(input->file_, offset, SeekFrom::Current);
      case SEEK_END: return FileSeek(input->file_, offset, SeekFrom::End);
      default: return -1;
    }
  }

  OwnedFile file_;
  int64_t size_ = 0;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
  bool readFailed_ = false;
};

ChannelRole RoleOf(AVChannel channel) {
  switch (channel) {
    case AV_CHAN_FRONT_LEFT: return ChannelRole::FrontLeft;
    case AV_CHAN_FRONT_RIGHT: return ChannelRole::FrontRight;
    case AV_CHAN_FRONT_CENTER: return ChannelRole::Centre;
    case AV_CHAN_LOW_FREQUENCY:
    case AV_CHAN_LOW_FREQUENCY_2: return ChannelRole::Lfe;
    case AV_CHAN_BACK_LEFT:
    case AV_CHAN_FRONT_LEFT_OF_CENTER:
    case AV_CHAN_SIDE_LEFT:
    case AV_CHAN_TOP_FRONT_LEFT:
    case AV_CHAN_TOP_BACK_LEFT:
    case AV_CHAN_STEREO_LEFT:
    case AV_CHAN_WIDE_LEFT:
    case AV_CHAN_SURROUND_DIRECT_LEFT:
    case AV_CHAN_TOP_SIDE_LEFT:
    case AV_CHAN_BOTTOM_FRONT_LEFT: return ChannelRole::Left;
    case AV_CHAN_BACK_RIGHT:
    case AV_CHAN_FRONT_RIGHT_OF_CENTER:
    case AV_CHAN_SIDE_RIGHT:
    case AV_CHAN_TOP_FRONT_RIGHT:
    case AV_CHAN_TOP_BACK_RIGHT:
    case AV_CHAN_STEREO_RIGHT:
    case AV_CHAN_WIDE_RIGHT:
    case AV_CHAN_SURROUND_DIRECT_RIGHT:
    case AV_CHAN_TOP_SIDE_RIGHT:
    case AV_CHAN_BOTTOM_FRONT_RIGHT: return ChannelRole::Right;
    case AV_CHAN_BACK_CENTER:
    case AV_CHAN_TOP_CENTER:
    case AV_CHAN_TOP_FRONT_CENTER:
    case AV_CHAN_TOP_BACK_CENTER:
    case AV_CHAN_BOTTOM_FRONT_CENTER: return ChannelRole::Middle;
    default: return ChannelRole::Other;
  }
}

std::vector<ChannelRole> RolesOf(const AVChannelLayout& layout) {
  int n = layout.nb_channels;
  if (layout.order != AV_CHANNEL_ORDER_NATIVE && layout.order != AV_CHANNEL_ORDER_CUSTOM) return DefaultChannelRoles(n);
  std::vector<ChannelRole> roles;
  for (int i = 0; i < n; ++i) roles.push_back(RoleOf(Ff().av_channel_layout_channel_from_index(&layout, unsigned(i))));
  return roles;
}

// The codec in the words people know it by; the name FFmpeg gives it, cut before its
// explanation in brackets, for the rest.
std::string CodecWords(const AVCodecParameters& p, int bits) {
  switch (p.codec_id) {
    case AV_CODEC_ID_PCM_MULAW: return "µ-law";
    case AV_CODEC_ID_PCM_ALAW: return "A-law";
    case AV_CODEC_ID_PCM_F32LE:
    case AV_CODEC_ID_PCM_F32BE: return "32-bit float";
    case AV_CODEC_ID_PCM_F64LE:
    case AV_CODEC_ID_PCM_F64BE: return "64-bit float";
    case AV_CODEC_ID_AC3: return "AC-3";
    case AV_CODEC_ID_EAC3: return "E-AC-3";
    case AV_CODEC_ID_WMAV1: return "WMA 1";
    case AV_CODEC_ID_WMAV2: return "WMA 2";
    case AV_CODEC_ID_WMAPRO: return "WMA Pro";
    case AV_CODEC_ID_WMALOSSLESS: return "WMA Lossless";
    case AV_CODEC_ID_GSM:
    case AV_CODEC_ID_GSM_MS: return "GSM";
    case AV_CODEC_ID_ADPCM_IMA_WAV:
    case AV_CODEC_ID_ADPCM_IMA_QT: return "IMA ADPCM";
    case AV_CODEC_ID_ADPCM_MS: return "MS ADPCM";
    default: break;
  }
  const AVCodecDescriptor* d = Ff().avcodec_descriptor_get(p.codec_id);
  std::string name = d == nullptr ? "unknown" : d->long_name != nullptr ? d->long_name : d->name;
  if (std::strncmp(d != nullptr ? d->name : "", "pcm_", 4) == 0 && bits > 0) return std::to_string(bits) + "-bit PCM";
  size_t bracket = name.find(" (");
  if (bracket != std::string::npos && bracket > 0) name.erase(bracket);
  if (d != nullptr && (d->props & AV_CODEC_PROP_LOSSLESS) != 0 && bits > 0) return std::to_string(bits) + "-bit " + name;
  return name;
}

bool EndsWith(const std::string& text, const char* end) {
  size_t n = std::strlen(end);
  return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, end) == 0;
}

std::string Tag(const AVDictionary* tags, const char* key) {
  const AVDictionaryEntry* e = Ff().av_dict_get(tags, key, nullptr, 0);
  return e != nullptr && e->value != nullptr ? e->value : "";
}

// The container in words, with its article.
void NameContainer(const AVFormatContext& f, const std::string& path, ImportSource& source) {
  struct Name { const char* demuxer; const char* article; const char* words; bool bare; };
  static const Name kNames[] = {
      {"wav", "a", "WAV", false},           {"w64", "a", "Wave64", false},       {"aiff", "an", "AIFF", false},
      {"caf", "a", "CAF", false},           {"au", "an", "AU", false},           {"voc", "a", "VOC", false},
      {"ogg", "an", "Ogg", false},          {"asf", "a", "Windows Media", false}, {"avi", "an", "AVI", false},
      {"mpegts", "an", "MPEG-TS", false},   {"mpeg", "an", "MPEG", false},       {"flv", "a", "Flash video", false},
      {"rm", "a", "RealMedia", false},      {"flac", "a", "FLAC", true},         {"mp3", "an", "MP3", true},
      {"aac", "an", "AAC", true},           {"ac3", "an", "AC-3", true},         {"eac3", "an", "E-AC-3", true},
      {"amr", "an", "AMR", true},           {"wv", "a", "WavPack", true},        {"ape", "a", "Monkey's Audio", true},
      {"dts", "a", "DTS", true},            {"tta", "a", "TTA", true},           {"mpc", "a", "Musepack", true},
      {"truehd", "a", "TrueHD", true},
  };
  std::string demuxer = f.iformat != nullptr && f.iformat->name != nullptr ? f.iformat->name : "";
  if (demuxer.rfind("mov,", 0) == 0) {
    std::string brand = Tag(f.metadata, "major_brand");
    if (brand.rfind("qt", 0) == 0) {
      source.container = "QuickTime";
    } else if (brand.rfind("3g", 0) == 0) {
      source.container = "3GP";
    } else if (brand.rfind("M4A", 0) == 0 || EndsWith(path, ".m4a")) {
      source.containerArticle = "an";
      source.container = "M4A";
    } else {
      source.containerArticle = "an";
      source.container = "MP4";
    }
    return;
  }
  if (demuxer.rfind("matroska", 0) == 0) {
    source.container = EndsWith(path, ".webm") ? "WebM" : "Matroska";
    return;
  }
  for (const Name& n : kNames) {
    if (demuxer == n.demuxer) {
      source.containerArticle = n.article;
      source.container = n.words;
      source.containerIsCodec = n.bare;
      return;
    }
  }
  std::string words = f.iformat != nullptr && f.iformat->long_name != nullptr ? f.iformat->long_name : demuxer;
  source.container = words.empty() ? "unknown" : words;
}

// Tags that say something about the recording (not how the file was put together).
void NoteTags(const AVDictionary* tags, SourceExtras& extras) {
  static const char* const kTechnical[] = {"major_brand", "minor_version", "compatible_brands", "creation_time",
                                           "handler_name", "vendor_id", "language", "duration", "encoder"};
  const AVDictionaryEntry* e = nullptr;
  while ((e = Ff().av_dict_get(tags, "", e, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
    if (strcasecmp(e->key, "title") == 0) {
      extras.title = true;
    } else if (strcasecmp(e->key, "artist") == 0 || strcasecmp(e->key, "album_artist") == 0) {
      extras.artist = true;
    } else if (std::none_of(std::begin(kTechnical), std::end(kTechnical),
                            [&](const char* key) { return strcasecmp(e->key, key) == 0; })) {
      extras.otherTags = true;
    }
  }
}

int SourceBits(const AVCodecParameters& p) {
  if (p.bits_per_raw_sample > 0) return p.bits_per_raw_sample;
  int bits = Ff().av_get_bits_per_sample(p.codec_id);
  return bits > 0 ? bits : 0;
}

// A stream the program can take: one that decodes, with channels and a rate of a WAV copy.
bool DescribeStream(const AVStream& st, SourceStream& s) {
  const AVCodecParameters& p = *st.codecpar;
  if (Ff().avcodec_find_decoder(p.codec_id) == nullptr) return false;
  const AVCodecDescriptor* d = Ff().avcodec_descriptor_get(p.codec_id);
  s.index = st.index;
  s.channels = p.ch_layout.nb_channels;
  s.sampleRate = p.sample_rate > 0 ? uint32_t(p.sample_rate) : 0;
  s.lossless = d != nullptr && (d->props & AV_CODEC_PROP_LOSSLESS) != 0;
  s.pcm = d != nullptr && std::strncmp(d->name, "pcm_", 4) == 0;
  s.sourceBits = s.lossless ? SourceBits(p) : 0;
  s.floatSamples = p.codec_id == AV_CODEC_ID_PCM_F32LE || p.codec_id == AV_CODEC_ID_PCM_F32BE ||
                   p.codec_id == AV_CODEC_ID_PCM_F64LE || p.codec_id == AV_CODEC_ID_PCM_F64BE;
  s.eightBit = p.codec_id == AV_CODEC_ID_PCM_U8 || p.codec_id == AV_CODEC_ID_PCM_S8;
  s.codec = CodecWords(p, s.sourceBits);
  s.language = Tag(st.metadata, "language");
  if (s.language == "und") s.language.clear();
  s.title = Tag(st.metadata, "title");
  s.roles = RolesOf(p.ch_layout);
  if (st.duration != AV_NOPTS_VALUE && st.duration > 0 && s.sampleRate > 0) {
    s.frames = Ff().av_rescale_q(st.duration, st.time_base, AVRational{1, int(s.sampleRate)});
  }
  return s.channels > 0 && s.sampleRate > 0;
}

// Decodes one stream of an open input into frames of the decoder's form.
class FfmpegDecoder : public ImportDecoder {
 public:
  ~FfmpegDecoder() override {
    if (!LoadFfmpeg()) return;  // nothing was made
    Ff().swr_free(&swr_);
    Ff().av_frame_free(&frame_);
    Ff().av_packet_free(&packet_);
    Ff().avcodec_free_context(&codec_);
  }

  ErrorCode Open(const std::string& path, int streamIndex) {
    ErrorCode opened = input_.Open(path);
    if (opened != ErrorCode::None) return opened;
    AVFormatContext* f = input_.Format();
    if (streamIndex < 0 || unsigned(streamIndex) >= f->nb_streams) return ErrorCode::CorruptFile;
    AVStream* st = f->streams[streamIndex];
    for (unsigned i = 0; i < f->nb_streams; ++i) f->streams[i]->discard = i == unsigned(streamIndex) ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    stream_ = streamIndex;
    SourceStream described;
    if (st->codecpar->codec_type != AVMEDIA_TYPE_AUDIO || !DescribeStream(*st, described)) return ErrorCode::CorruptFile;
    const AVCodec* decoder = Ff().avcodec_find_decoder(st->codecpar->codec_id);
    codec_ = Ff().avcodec_alloc_context3(decoder);
    packet_ = Ff().av_packet_alloc();
    frame_ = Ff().av_frame_alloc();
    if (codec_ == nullptr || packet_ == nullptr || frame_ == nullptr) return ErrorCode::NoMemory;
    if (Ff().avcodec_parameters_to_context(codec_, st->codecpar) < 0) return ErrorCode::CorruptFile;
    codec_->thread_count = 1;
    if (Ff().avcodec_open2(codec_, decoder, nullptr) < 0) return ErrorCode::CorruptFile;
    channels = described.channels;
    rate = described.sampleRate;
    AVSampleFormat packed = Ff().av_get_packed_sample_fmt(codec_->sample_fmt);
    kind = packed == AV_SAMPLE_FMT_U8 || packed == AV_SAMPLE_FMT_S16 ? DecodedSamples::Int16 : DecodedSamples::Double;
    // Only 8-bit PCM is copied as 8 bits: a codec that merely decodes to 8-bit values (DFPWM,
    // for one) is copied 16-bit, as the question about the file said.
    eightBit = described.eightBit && packed == AV_SAMPLE_FMT_U8;
    expectedFrames = described.frames;
    return ErrorCode::None;
  }

  int64_t Read(void* into, int64_t frames) override {
    int64_t done = 0;
    const size_t frameBytes = size_t(channels) * DecodedSampleBytes(kind);
    auto* out = static_cast<uint8_t*>(into);
    while (done < frames) {
      if (pendingAt_ < pendingFrames_) {
        int64_t n = std::min<int64_t>(frames - done, pendingFrames_ - pendingAt_);
        std::memcpy(out + size_t(done) * frameBytes, pending_.data() + size_t(pendingAt_) * frameBytes,
                    size_t(n) * frameBytes);
        pendingAt_ += n;
        done += n;
        continue;
      }
      int got = NextFrame();
      if (got < 0) return -1;
      if (got == 0) break;
    }
    return done;
  }

  ErrorCode Failure() const override { return failure_; }

  int Percent(int64_t frames) const override {
    return expectedFrames > 0 ? ImportDecoder::Percent(frames) : input_.Percent();
  }

 private:
  // Decodes the next frame into pending_: 1, or 0 at the end, -1 on failure.
  int NextFrame() {
    for (;;) {
      int r = Ff().avcodec_receive_frame(codec_, frame_);
      if (r == 0) {
        ++decodedFrames_;
        return Convert() ? 1 : -1;
      }
      if (r == AVERROR_EOF) return decodedFrames_ > 0 || skippedPackets_ == 0 ? 0 : Fail(ErrorCode::CorruptFile);
      if (r != AVERROR(EAGAIN)) return Fail(ErrorCode::CorruptFile);
      if (ended_) return Fail(ErrorCode::CorruptFile);  // a decoder that neither ends nor gives frames
      r = Ff().av_read_frame(input_.Format(), packet_);
      if (r == AVERROR_EOF) {
        ended_ = true;
        Ff().avcodec_send_packet(codec_, nullptr);  // the frames the decoder still holds
        continue;
      }
      if (r < 0) return Fail(input_.Failure());
      if (packet_->stream_index == stream_) {
        // A damaged packet is left out, as players do; a stream of nothing else is no sound.
        if (Ff().avcodec_send_packet(codec_, packet_) < 0) ++skippedPackets_;
      }
      Ff().av_packet_unref(packet_);
    }
  }

  int Fail(ErrorCode why) {
    failure_ = why;
    return -1;
  }

  // The frame's samples into pending_, interleaved, in the decoder's form. The conversion is
  // exact (libswresample only widens and interleaves: no rate, channels or dither change).
  bool Convert() {
    failure_ = ErrorCode::CorruptFile;  // unless the frame converts
    if (frame_->ch_layout.nb_channels != channels || frame_->sample_rate != int(rate)) return false;
    AVSampleFormat to = kind == DecodedSamples::Int16 ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_DBL;
    if (swr_ == nullptr || frame_->format != swrFormat_) {
      Ff().swr_free(&swr_);
      if (Ff().swr_alloc_set_opts2(&swr_, &frame_->ch_layout, to, frame_->sample_rate, &frame_->ch_layout,
                              AVSampleFormat(frame_->format), frame_->sample_rate, 0, nullptr) < 0 ||
          Ff().swr_init(swr_) < 0) {
        return false;
      }
      swrFormat_ = frame_->format;
    }
    size_t frameBytes = size_t(channels) * DecodedSampleBytes(kind);
    if (pending_.size() < size_t(frame_->nb_samples) * frameBytes) pending_.resize(size_t(frame_->nb_samples) * frameBytes);
    uint8_t* to0 = pending_.data();
    int n = Ff().swr_convert(swr_, &to0, frame_->nb_samples, const_cast<const uint8_t**>(frame_->extended_data),
                        frame_->nb_samples);
    Ff().av_frame_unref(frame_);
    if (n < 0) return false;
    pendingFrames_ = n;
    pendingAt_ = 0;
    failure_ = ErrorCode::None;
    return true;
  }

  Input input_;
  int stream_ = -1;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwrContext* swr_ = nullptr;
  int swrFormat_ = -1;
  std::vector<uint8_t> pending_;
  int64_t pendingFrames_ = 0;
  int64_t pendingAt_ = 0;
  bool ended_ = false;
  int64_t decodedFrames_ = 0;
  int64_t skippedPackets_ = 0;
  ErrorCode failure_ = ErrorCode::None;
};

// True when the stream gives at least one frame of sound.
bool Decodes(const std::string& path, int streamIndex) {
  ErrorCode error = ErrorCode::None;
  std::unique_ptr<ImportDecoder> decoder = OpenFfmpegDecoder(path, streamIndex, error);
  if (decoder == nullptr) return false;
  std::vector<double> frame(size_t(decoder->channels));  // room for one frame of any kind
  return decoder->Read(frame.data(), 1) == 1;
}

}  // namespace

bool ExamineWithFfmpeg(const std::string& path, ImportSource& source) {
  Input input;
  if (input.Open(path) != ErrorCode::None) return false;
  const AVFormatContext& f = *input.Format();
  source = {};
  source.reader = SourceReader::Ffmpeg;
  NameContainer(f, path, source);
  NoteTags(f.metadata, source.extras);
  source.extras.cuePoints = f.nb_chapters > 0;
  bool anyAudio = false;
  for (unsigned i = 0; i < f.nb_streams; ++i) {
    const AVStream& st = *f.streams[i];
    if (st.codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
      ((st.disposition & AV_DISPOSITION_ATTACHED_PIC) != 0 ? source.extras.picture : source.extras.video) = true;
      continue;
    }
    SourceStream s;
    if (st.codecpar->codec_type != AVMEDIA_TYPE_AUDIO || !DescribeStream(st, s)) continue;
    anyAudio = true;
    if (!RateIsValid(FileKindWav, s.sampleRate)) {
      if (source.refusedRate == 0) source.refusedRate = s.sampleRate;
      continue;
    }
    NoteTags(st.metadata, source.extras);
    source.streams.push_back(s);
  }
  if (!anyAudio) return false;
  if (source.streams.empty()) return true;  // refused for its rate
  return Decodes(path, source.streams.front().index);
}

std::unique_ptr<ImportDecoder> OpenFfmpegDecoder(const std::string& path, int streamIndex, ErrorCode& error) {
  auto decoder = std::unique_ptr<FfmpegDecoder>(new (std::nothrow) FfmpegDecoder);
  if (decoder == nullptr) {
    error = ErrorCode::NoMemory;
    return nullptr;
  }
  error = decoder->Open(path, streamIndex);
  if (error != ErrorCode::None) return nullptr;
  return decoder;
}
