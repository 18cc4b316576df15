/*
 * Turns foreign sound files and compressed working files into a temporary PCM WAV copy.
 * ExamineForImport describes a file through libsndfile or, failing that, FFmpeg; ImportSoundFile
 * then takes that description with a choice of stream and channels and opens the matching decoder.
 * CanConvertToPcm and ConvertToPcmCopy do the same two steps for compressed working files, with
 * the player as decoder. Both routes end in ConvertWith, where Convert reads, mixes and writes
 * block by block, and the finished copy is handed to the document or deleted.
 */
#include "soundfile/import.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>
#include <vector>

#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/layouts/sound_header.h"
#include "platform/sound/play_source.h"
#include "platform/sound/sndfile_stream.h"
#include "session/document_rules.h"
#include "session/error_codes.h"
#include "session/screen_events.h"
#include "session/session_state.h"
#include "soundfile/ffmpeg_import.h"
#include "soundfile/import_decoder.h"
#include "soundfile/sample_conversion.h"
#include "soundfile/temp_files.h"

namespace {

// The block buffers of Convert and PlayDecoder are sized by this, so no single read may deliver
// more frames.
constexpr int64_t kBlockFrames = 8192;

// libsndfile reading an open file through the program's file services.
struct SndfileReader {
  OwnedFile file;
  kpl::SndfileStream stream;
  SNDFILE* sound = nullptr;
  SF_INFO info{};

  bool Open(const std::string& path) {
    file = FileOpenRead(path);
    if (!file.IsOpen()) return false;
    stream = {};
    stream.file = file;
    sound = kpl::OpenSndfileReader(stream, info);
    return sound != nullptr;
  }
  // The destructor's body runs before the members are destroyed, so libsndfile closes while the
  // stream and the file it reads through still exist.
  ~SndfileReader() {
    if (sound != nullptr) sf_close(sound);
  }
};

bool EightBitPcm(const SF_INFO& info) {
  int subtype = info.format & SF_FORMAT_SUBMASK;
  return subtype == SF_FORMAT_PCM_U8 || subtype == SF_FORMAT_PCM_S8;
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

// The containers whose PCM samples stand in the file as they are (FLAC, for one, holds its
// 16- and 24-bit samples compressed).
bool HoldsPlainPcm(const SF_INFO& info) {
  switch (info.format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_W64:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_CAF:
    case SF_FORMAT_AU:
    case SF_FORMAT_IRCAM:
    case SF_FORMAT_NIST: return true;
    default: return false;
  }
}

// 16-, 24- and 32-bit PCM stored plainly in this machine's byte order are read as the file holds
// them (one read a block, where libsndfile's own conversion reads a few kilobytes at a time) and
// converted here; true with the kind of those bytes.
bool RawKindOf(SNDFILE* sound, const SF_INFO& info, DecodedSamples& kind) {
  // The byte-order question below says nothing about compression, so the container is checked
  // first. When the answer is false, kind keeps the value the caller gave it.
  if (!HoldsPlainPcm(info)) return false;
  if (sf_command(sound, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) != SF_FALSE) return false;
  switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_16: kind = DecodedSamples::Int16; return true;
    case SF_FORMAT_PCM_24: kind = DecodedSamples::Packed24; return true;
    case SF_FORMAT_PCM_32: kind = DecodedSamples::Int32; return true;
    default: return false;
  }
}

// --- What libsndfile reads ---------------------------------------------------------------

class SndfileDecoder : public ImportDecoder {
 public:
  bool Open(const std::string& path) {
    if (!reader_.Open(path)) return false;
    const SF_INFO& info = reader_.info;
    channels = info.channels;
    // DescribeSndfile limits the rate in the same way, which lets ImportSoundFile compare the two
    // values directly.
    rate = uint32_t(info.samplerate > 0 ? info.samplerate : 0);
    eightBit = EightBitPcm(info);
    kind = DecodedKindOf(info);
    // Must follow DecodedKindOf, because RawKindOf replaces kind only when it succeeds: a 24-bit
    // WAV in this machine's byte order goes from Int32 to Packed24, while a 24-bit FLAC stays
    // Int32.
    raw_ = RawKindOf(reader_.sound, info, kind);
    expectedFrames = info.frames;
    return true;
  }
  // Lets the caller tell a file that could not be opened (a system error) from one that opened but
  // was not understood (a corrupt file).
  bool FileOpened() const { return reader_.file != kNoFile; }

  int64_t Read(void* into, int64_t frames) override {
    SNDFILE* sound = reader_.sound;
    sf_count_t got = 0;
    if (raw_) {
      // sf_read_raw counts bytes, not frames, and wants whole frames: 8192 frames of 16-bit stereo
      // are a request for 32768 bytes. The result is divided back into frames, with an error left
      // negative.
      sf_count_t frameBytes = sf_count_t(DecodedSampleBytes(kind)) * channels;
      got = sf_read_raw(sound, into, frames * frameBytes);
      got = got < 0 ? got : got / frameBytes;
    } else {
      switch (kind) {
        case DecodedSamples::Int16: got = sf_readf_short(sound, static_cast<short*>(into), frames); break;
        case DecodedSamples::Int32: got = sf_readf_int(sound, static_cast<int*>(into), frames); break;
        case DecodedSamples::Float: got = sf_readf_float(sound, static_cast<float*>(into), frames); break;
        // Packed24 is set only together with raw_, so it does not reach this branch; the label
        // completes the switch.
        case DecodedSamples::Packed24:
        case DecodedSamples::Double: got = sf_readf_double(sound, static_cast<double*>(into), frames); break;
      }
    }
    return got < 0 ? -1 : int64_t(got);
  }
  // libsndfile takes a failed read for the end of the file: the stream tells them apart.
  ErrorCode Failure() const override { return reader_.stream.readFailed ? ErrorCode::System : ErrorCode::None; }

 private:
  SndfileReader reader_;
  bool raw_ = false;  // the file's own bytes are read (kind tells their layout)
};

struct SubtypeWords {
  int subtype;
  const char* words;
  int bits;  // of a lossless encoding; 0 for a lossy one
};

// A subtype missing from this table can still be imported: DescribeSndfile then calls it "an
// encoding" and leaves its bits and lossless flag at their defaults. A width above 0 is also what
// marks a stream as lossless, so a lossy entry must keep 0.
const SubtypeWords kSubtypes[] = {
    {SF_FORMAT_PCM_S8, "8-bit PCM", 8},     {SF_FORMAT_PCM_U8, "8-bit PCM", 8},
    {SF_FORMAT_PCM_16, "16-bit PCM", 16},   {SF_FORMAT_PCM_24, "24-bit PCM", 24},
    {SF_FORMAT_PCM_32, "32-bit PCM", 32},   {SF_FORMAT_FLOAT, "32-bit float", 32},
    {SF_FORMAT_DOUBLE, "64-bit float", 64}, {SF_FORMAT_ULAW, "µ-law", 0},
    {SF_FORMAT_ALAW, "A-law", 0},           {SF_FORMAT_IMA_ADPCM, "IMA ADPCM", 0},
    {SF_FORMAT_MS_ADPCM, "MS ADPCM", 0},    {SF_FORMAT_GSM610, "GSM 6.10", 0},
    {SF_FORMAT_VOX_ADPCM, "OKI ADPCM", 0},  {SF_FORMAT_G721_32, "G.721 ADPCM", 0},
    {SF_FORMAT_G723_24, "G.723 ADPCM", 0},  {SF_FORMAT_G723_40, "G.723 ADPCM", 0},
    {SF_FORMAT_DWVW_12, "DWVW", 0},         {SF_FORMAT_DWVW_16, "DWVW", 0},
    {SF_FORMAT_DWVW_24, "DWVW", 0},         {SF_FORMAT_DPCM_8, "8-bit DPCM", 8},
    {SF_FORMAT_DPCM_16, "16-bit DPCM", 16}, {SF_FORMAT_VORBIS, "Vorbis", 0},
    {SF_FORMAT_OPUS, "Opus", 0},            {SF_FORMAT_ALAC_16, "16-bit ALAC", 16},
    {SF_FORMAT_ALAC_20, "20-bit ALAC", 20}, {SF_FORMAT_ALAC_24, "24-bit ALAC", 24},
    {SF_FORMAT_ALAC_32, "32-bit ALAC", 32}, {SF_FORMAT_MPEG_LAYER_I, "MPEG layer I", 0},
    {SF_FORMAT_MPEG_LAYER_II, "MP2", 0},    {SF_FORMAT_MPEG_LAYER_III, "MP3", 0},
};

struct MajorWords {
  int major;
  const char* article;
  const char* words;
};

// The article belongs to the words as spoken, as in "a WAV" but "an RF64 WAV". A container not
// listed here is called "sound".
const MajorWords kMajors[] = {
    {SF_FORMAT_WAV, "a", "WAV"},         {SF_FORMAT_WAVEX, "a", "WAV"},     {SF_FORMAT_RF64, "an", "RF64 WAV"},
    {SF_FORMAT_W64, "a", "Wave64"},      {SF_FORMAT_AIFF, "an", "AIFF"},    {SF_FORMAT_AU, "an", "AU"},
    {SF_FORMAT_CAF, "a", "CAF"},         {SF_FORMAT_FLAC, "a", "FLAC"},     {SF_FORMAT_OGG, "an", "Ogg"},
    {SF_FORMAT_VOC, "a", "VOC"},         {SF_FORMAT_NIST, "a", "NIST SPHERE"}, {SF_FORMAT_IRCAM, "an", "IRCAM"},
    {SF_FORMAT_PAF, "a", "PAF"},         {SF_FORMAT_SVX, "an", "8SVX"},     {SF_FORMAT_MAT4, "a", "MATLAB"},
    {SF_FORMAT_MAT5, "a", "MATLAB"},     {SF_FORMAT_PVF, "a", "PVF"},       {SF_FORMAT_XI, "an", "XI"},
    {SF_FORMAT_HTK, "an", "HTK"},        {SF_FORMAT_SDS, "an", "SDS"},      {SF_FORMAT_AVR, "an", "AVR"},
    {SF_FORMAT_WVE, "a", "WVE"},         {SF_FORMAT_SD2, "a", "Sound Designer II"},
    {SF_FORMAT_MPC2K, "an", "MPC 2000"}, {SF_FORMAT_MPEG, "an", "MPEG audio"},
};

// Rear, side and overhead positions collapse into plain Left, Right or Middle, because MixMatrix
// needs to know only which side a channel feeds and how strongly. Positions not listed become
// Other, which is mixed into both sides.
ChannelRole RoleOfMap(int map) {
  switch (map) {
    case SF_CHANNEL_MAP_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT: return ChannelRole::FrontLeft;
    case SF_CHANNEL_MAP_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT: return ChannelRole::FrontRight;
    case SF_CHANNEL_MAP_MONO:
    case SF_CHANNEL_MAP_CENTER:
    case SF_CHANNEL_MAP_FRONT_CENTER: return ChannelRole::Centre;
    case SF_CHANNEL_MAP_LFE: return ChannelRole::Lfe;
    case SF_CHANNEL_MAP_REAR_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
    case SF_CHANNEL_MAP_SIDE_LEFT:
    case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
    case SF_CHANNEL_MAP_TOP_REAR_LEFT: return ChannelRole::Left;
    case SF_CHANNEL_MAP_REAR_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
    case SF_CHANNEL_MAP_SIDE_RIGHT:
    case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
    case SF_CHANNEL_MAP_TOP_REAR_RIGHT: return ChannelRole::Right;
    case SF_CHANNEL_MAP_REAR_CENTER:
    case SF_CHANNEL_MAP_TOP_CENTER:
    case SF_CHANNEL_MAP_TOP_FRONT_CENTER:
    case SF_CHANNEL_MAP_TOP_REAR_CENTER: return ChannelRole::Middle;
    default: return ChannelRole::Other;
  }
}

std::vector<ChannelRole> SndfileRoles(SNDFILE* sound, int channels) {
  // At least one element, so that the buffer exists even when the channel count is 0 or negative.
  // Files without a channel map get their roles from the channel count.
  std::vector<int> map(size_t(std::max(channels, 1)));
  if (sf_command(sound, SFC_GET_CHANNEL_MAP_INFO, map.data(), int(map.size() * sizeof(int))) != SF_TRUE) {
    return DefaultChannelRoles(channels);
  }
  std::vector<ChannelRole> roles;
  for (int m : map) roles.push_back(RoleOfMap(m));
  return roles;
}

bool SameId(const uint8_t* id, const char* name) { return std::memcmp(id, name, 4) == 0; }

// The chunks of a RIFF (or RF64) file beside its sound: those libsndfile's own calls do not
// tell of (anything but the format, the data, their companions and padding).
void NoteRiffChunks(FileHandle file, SourceExtras& extras) {
  uint8_t head[12];
  // These seeks move the same handle that libsndfile reads through. That is acceptable here
  // because the reader only describes the file and is closed without decoding a sample.
  if (FileSeek(file, 0) != 0 || FileRead(file, head, 12) != 12) return;
  if (!(SameId(head, "RIFF") || SameId(head, "RF64")) || !SameId(head + 8, "WAVE")) return;
  static const char* const kPlain[] = {"fmt ", "data", "fact", "ds64", "JUNK", "junk", "PAD ", "FLLR", "PEAK",
                                       "bext", "cue ", "smpl", "inst", "acid", "LIST"};
  int64_t size = FileLength(file);
  uint8_t chunk[12];
  for (int64_t at = 12; at + 8 <= size;) {
    // Twelve bytes take in the id, the length and, for a LIST chunk, its type. Eight are enough
    // for a short chunk at the very end of the file; the type is looked at only when the length
    // covers it.
    if (FileSeek(file, at) != at || FileRead(file, chunk, 12) < 8) return;
    uint32_t length = GetLE32(chunk + 4);
    if (SameId(chunk, "LIST") && length >= 4) {
      // An INFO list is passed over because its texts are already reported through sf_get_string.
      // A LIST too short to have a type falls through to the table of plain ids and is ignored.
      if (SameId(chunk + 8, "adtl")) {
        extras.cuePoints = true;  // labels of cue points
      } else if (!SameId(chunk + 8, "INFO")) {
        extras.otherChunks = true;
      }
    } else if (SameId(chunk, "id3 ") || SameId(chunk, "ID3 ")) {
      extras.otherTags = true;
    } else if (std::none_of(std::begin(kPlain), std::end(kPlain), [&](const char* id) { return SameId(chunk, id); })) {
      extras.otherChunks = true;
    }
    // Chunks start at even offsets, so an odd length is followed by a pad byte: a length of 5
    // moves on by 8 + 5 + 1 = 14. The sum is made in 64 bits, as a length near 4 GB would wrap in
    // 32.
    at += 8 + int64_t(length) + (length & 1);
  }
}

void NoteSndfileExtras(SndfileReader& r, SourceExtras& extras) {
  for (int kind = SF_STR_FIRST; kind <= SF_STR_LAST; ++kind) {
    const char* text = sf_get_string(r.sound, kind);
    // A tag that is present but empty counts as no tag.
    if (text == nullptr || *text == '\0') continue;
    if (kind == SF_STR_TITLE) {
      extras.title = true;
    } else if (kind == SF_STR_ARTIST) {
      extras.artist = true;
    } else {
      extras.otherTags = true;
    }
  }
  SF_BROADCAST_INFO broadcast;
  extras.broadcast = sf_command(r.sound, SFC_GET_BROADCAST_INFO, &broadcast, sizeof broadcast) == SF_TRUE;
  uint32_t cues = 0;
  extras.cuePoints = sf_command(r.sound, SFC_GET_CUE_COUNT, &cues, sizeof cues) == SF_TRUE && cues > 0;
  SF_INSTRUMENT instrument;
  SF_LOOP_INFO loops;
  extras.otherChunks = sf_command(r.sound, SFC_GET_INSTRUMENT, &instrument, sizeof instrument) == SF_TRUE ||
                       sf_command(r.sound, SFC_GET_LOOP_INFO, &loops, sizeof loops) == SF_TRUE;
  // Comes after the assignments above: the chunk walk only ever sets flags to true, and an
  // assignment made later would wipe out what it found.
  NoteRiffChunks(r.file, extras);
}

void DescribeSndfile(SndfileReader& r, ImportSource& source) {
  const SF_INFO& info = r.info;
  source = {};
  source.reader = SourceReader::Sndfile;
  int major = info.format & SF_FORMAT_TYPEMASK, subtype = info.format & SF_FORMAT_SUBMASK;
  source.container = "sound";
  for (const MajorWords& m : kMajors) {
    if (m.major == major) {
      source.containerArticle = m.article;
      source.container = m.words;
    }
  }
  SourceStream s;
  s.codec = "an encoding";
  for (const SubtypeWords& w : kSubtypes) {
    if (w.subtype == subtype) {
      s.codec = w.words;
      s.sourceBits = w.bits;
      s.lossless = w.bits > 0;
    }
  }
  // Relies on libsndfile numbering its integer PCM subtypes consecutively, from PCM_S8 up to
  // PCM_U8.
  s.pcm = subtype >= SF_FORMAT_PCM_S8 && subtype <= SF_FORMAT_PCM_U8;
  // A 24-bit FLAC file arrives here as "24-bit PCM" and leaves as "24-bit FLAC", still lossless
  // and still with 24 source bits.
  if (major == SF_FORMAT_FLAC && s.pcm) {  // FLAC's samples are told by their width only
    s.codec = std::to_string(s.sourceBits) + "-bit FLAC";
    s.pcm = false;
  }
  source.containerIsCodec = major == SF_FORMAT_FLAC || major == SF_FORMAT_MPEG;
  s.floatSamples = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
  s.eightBit = EightBitPcm(info);
  s.channels = info.channels;
  s.sampleRate = uint32_t(info.samplerate > 0 ? info.samplerate : 0);
  s.frames = info.frames;
  s.roles = SndfileRoles(r.sound, info.channels);
  NoteSndfileExtras(r, source.extras);
  // The source is left with no stream, which ExamineForImport reports as a rate out of range. A
  // file without channels takes the same way out.
  if (s.channels < 1 || !RateIsValid(FileKindWav, s.sampleRate)) {
    source.refusedRate = s.sampleRate;
    return;
  }
  source.streams.push_back(s);
}

// --- What the player decodes (a compressed working file) ---------------------------------

// The player's own decoding of the working file, as it sounds when played: 8-bit device
// samples become 16-bit ((u8 - 128) << 8), 16-bit ones are taken as they are.
class PlayDecoder : public ImportDecoder {
 public:
  explicit PlayDecoder(std::unique_ptr<kpl::PlaySource> source) : source_(std::move(source)) {
    const kpl::DeviceFormat& f = source_->Format();
    channels = f.channels;
    rate = uint32_t(f.rate);
    kind = DecodedSamples::Int16;
    bytes_.resize(size_t(kBlockFrames) * size_t(f.FrameBytes()));
  }

  int64_t Read(void* into, int64_t frames) override {
    auto* out = static_cast<int16_t*>(into);
    const kpl::DeviceFormat& f = source_->Format();
    // Limited to what bytes_ holds. A larger request simply gets fewer frames, and Convert goes on
    // reading until it gets 0.
    int64_t want = std::min<int64_t>(frames, kBlockFrames) * f.FrameBytes();
    int64_t got = source_->Read(bytes_.data(), want);
    if (got < 0) {
      failed_ = true;
      return -1;
    }
    int64_t samples = f.format == AUDIO_U8 ? got : got / 2;
    if (f.format == AUDIO_U8) {
      // Byte 0 becomes -32768, 128 becomes 0 and 255 becomes 32512. Multiplying avoids shifting a
      // negative number.
      for (int64_t i = 0; i < samples; ++i) out[i] = int16_t((int(bytes_[size_t(i)]) - 128) * 256);
    } else {
      for (int64_t i = 0; i < samples; ++i) out[i] = int16_t(GetLE16(&bytes_[size_t(2 * i)]));
    }
    return samples / channels;
  }
  ErrorCode Failure() const override { return failed_ ? ErrorCode::System : ErrorCode::None; }

 private:
  std::unique_ptr<kpl::PlaySource> source_;
  std::vector<uint8_t> bytes_;
  bool failed_ = false;
};

int16_t OpenPlaySourceFor(const std::string& path, const SoundFormat& format,
                          std::unique_ptr<kpl::PlaySource>& source) {
  return kpl::OpenPlaySource(path, LinkRuleFor(path), PlayRequest{}, format, source);
}

std::string EncodingWords(const SoundFormat& f) {
  // The file kind is tested first because VOC and WAV files share the compression field but are
  // told apart by different sets of codes.
  if (f.fileKind == FileKindVoc) {
    switch (f.compression) {
      case Compression4Bit: return "packed 4-bit";
      case Compression26Bit: return "packed 2.6-bit";
      case Compression2Bit: return "packed 2-bit";
      default: return "packed";
    }
  }
  switch (f.compression) {
    case CompressionALaw: return "A-law";
    case CompressionMuLaw: return "µ-law";
    case CompressionDviAdpcm: return "IMA ADPCM";
    default: return "ADPCM";
  }
}

// --- The one conversion into the copy ----------------------------------------------------

// The mix-down: front left and right at full level; the centre, and the other channels of
// either side into their side, at -3 dB (0.7071); channels in the middle or not placed into
// both at -6 dB (0.5); low-frequency effects left out. The whole is then scaled so that
// full-scale sound in every channel cannot clip. Mono takes the two sides' average.
std::vector<double> MixMatrix(const std::vector<ChannelRole>& roles, int outChannels) {
  constexpr double kMinus3dB = 0.70710678118654752;
  const size_t n = roles.size();
  std::vector<double> left(n), right(n);
  for (size_t c = 0; c < n; ++c) {
    switch (roles[c]) {
      case ChannelRole::FrontLeft: left[c] = 1.0; break;
      case ChannelRole::FrontRight: right[c] = 1.0; break;
      case ChannelRole::Centre: left[c] = right[c] = kMinus3dB; break;
      case ChannelRole::Lfe: break;
      case ChannelRole::Left: left[c] = kMinus3dB; break;
      case ChannelRole::Right: right[c] = kMinus3dB; break;
      case ChannelRole::Middle:
      case ChannelRole::Other: left[c] = right[c] = 0.5; break;
    }
  }
  // The larger of the two sides' sums, but never below 1, so a layout with few channels is not
  // made louder. For 5.1 sound each side adds up to 1 + 0.7071 + 0.7071 = 2.4142, which brings a
  // front channel down to about 0.414 and the centre to about 0.293.
  double loudest = std::max({1.0, std::accumulate(left.begin(), left.end(), 0.0),
                             std::accumulate(right.begin(), right.end(), 0.0)});
  std::vector<double> m(size_t(outChannels) * n);
  for (size_t c = 0; c < n; ++c) {
    if (outChannels == 1) {
      // Plain stereo mixed to mono gets 0.5 for each channel.
      m[c] = (left[c] + right[c]) / 2 / loudest;
    } else {
      // The matrix is stored row by row: the n weights of the left output first, then the n
      // weights of the right. Mix depends on this order.
      m[c] = left[c] / loudest;
      m[n + c] = right[c] / loudest;
    }
  }
  return m;
}

// Buffers for one block: the frames as decoded (held in doubles, the widest kind, so that the
// block is aligned for every kind), the same as values of full scale 1.0 where channels are
// mixed or picked, the frames the copy takes, the bytes written.
struct Blocks {
  std::unique_ptr<double[]> decoded;
  std::unique_ptr<double[]> wideIn;
  std::unique_ptr<int16_t[]> narrowOut;
  std::unique_ptr<double[]> wideOut;
  std::unique_ptr<uint8_t[]> bytes;

  // Allocates without exceptions, so that running out of memory becomes an ErrorCode in Convert.
  // The written bytes get two per sample, the widest the copy uses.
  bool Make(int inChannels, int outChannels) {
    size_t in = size_t(kBlockFrames * inChannels), out = size_t(kBlockFrames * outChannels);
    decoded.reset(new (std::nothrow) double[in]);
    wideIn.reset(new (std::nothrow) double[in]);
    narrowOut.reset(new (std::nothrow) int16_t[out]);
    wideOut.reset(new (std::nothrow) double[out]);
    bytes.reset(new (std::nothrow) uint8_t[out * 2]);
    return decoded && wideIn && narrowOut && wideOut && bytes;
  }
};

// Two channels of interleaved frames.
template <typename T>
void TakeTwo(const T* in, int channels, int first, int second, T* out, int64_t frames) {
  for (int64_t f = 0; f < frames; ++f) {
    out[2 * f] = in[f * channels + first];
    out[2 * f + 1] = in[f * channels + second];
  }
}

void Mix(const double* in, int channels, const std::vector<double>& m, int outChannels, double* out, int64_t frames) {
  for (int64_t f = 0; f < frames; ++f) {
    const double* frame = in + f * channels;
    for (int o = 0; o < outChannels; ++o) {
      // Each output channel has a row of as many weights as the source has channels, so the matrix
      // must have been built for exactly this channel count.
      const double* row = m.data() + size_t(o) * size_t(channels);
      double v = 0.0;
      for (int c = 0; c < channels; ++c) v += row[c] * frame[c];
      out[f * outChannels + o] = v;
    }
  }
}

// Lives in ConvertWith and not in Convert, so that the copy can be closed and deleted whichever of
// Convert's many returns was taken.
struct Conversion {
  std::string tempPath;
  OwnedFile target;
};

// Decodes everything the decoder gives (at most frameLimit frames when that is not negative)
// into the copy: the choice's channels, 8 bits where an 8-bit source keeps its samples,
// otherwise 16.
ErrorCode Convert(Conversion& c, ImportDecoder& d, const ImportChoice& choice, const std::vector<ChannelRole>& roles,
                int64_t frameLimit, const ConversionProgress& progress) {
  const int channels = d.channels;
  const bool mixes = choice.take == ChannelTake::StereoMix || choice.take == ChannelTake::MonoMix;
  const bool takesTwo = choice.take == ChannelTake::TwoChannels;
  // The header of the copy describes only mono or stereo, so more channels have to be mixed or
  // picked.
  if (channels < 1 || (choice.take == ChannelTake::AsTheyAre && channels > 2)) return ErrorCode::CorruptFile;
  if (takesTwo && (choice.first < 0 || choice.first >= channels || choice.second < 0 || choice.second >= channels)) {
    return ErrorCode::CorruptFile;
  }
  const int outChannels = CopyChannels(choice, channels);
  const bool narrow = d.kind == DecodedSamples::Int16;
  // Mixing produces values between the 8-bit steps, so a mix of an 8-bit source is written with 16
  // bits; untouched or picked channels keep 8.
  const bool eightBit = narrow && d.eightBit && !mixes;
  const int64_t sampleBytes = eightBit ? 1 : 2;
  // The copy's RIFF size must describe it (a length the file does not state is found out on
  // the way).
  const int64_t mostFrames = (int64_t(UINT32_MAX) - kWavPcmHeaderBytes - 1) / (outChannels * sampleBytes);
  // Refused before any file is created when the stated length is too great, unless frameLimit
  // stops the conversion early enough. The loop below checks again, since the stated length may be
  // missing or wrong.
  if (d.expectedFrames > mostFrames && (frameLimit < 0 || frameLimit > mostFrames)) return ErrorCode::SizeLimit;
  Blocks b;
  if (!b.Make(channels, outChannels)) return ErrorCode::NoMemory;
  std::vector<double> matrix;
  if (mixes) {
    // Mix reads one weight per source channel, so a role list of another length cannot be used.
    // ConvertToPcmCopy passes an empty one and gets the default roles.
    std::vector<ChannelRole> placed = roles.size() == size_t(channels) ? roles : DefaultChannelRoles(channels);
    matrix = MixMatrix(placed, outChannels);
  }

  c.tempPath = CreateTempFile();
  if (c.tempPath.empty()) return ErrorCode::System;
  c.target = FileOpenReadWrite(c.tempPath, LinkRule::Refuse);
  if (!c.target.IsOpen()) return ErrorCode::System;
  // The last argument is the stereo flag: 0 for one channel, 1 for two.
  std::unique_ptr<SoundHeader> header = CreateSoundHeader(FileKindWav, CompressionNone, false, d.rate,
                                                          int16_t(sampleBytes * 8), int16_t(outChannels - 1));
  if (header == nullptr) return ErrorCode::NoMemory;
  // The length is not known yet. The header is written now to hold its place in front of the
  // samples and is completed by FinishWavPcmHeader after the last block.
  if (!header->WriteHeader(c.target)) return ErrorCode::System;

  if (progress && !progress(0)) return ErrorCode::Cancelled;
  int64_t done = 0;
  for (;;) {
    // A limit of 10000 frames gives reads of 8192 and 1808; the next want is 0, which ends the
    // loop without asking the decoder again.
    int64_t want = frameLimit >= 0 ? std::min(kBlockFrames, frameLimit - done) : kBlockFrames;
    int64_t got = want > 0 ? d.Read(b.decoded.get(), want) : 0;
    if (got < 0) return d.Failure() == ErrorCode::System ? ErrorCode::System : ErrorCode::CorruptFile;
    if (got == 0) break;
    // Tested before the block is written, so the copy never grows past what its size fields can
    // state.
    if (done + got > mostFrames) return ErrorCode::SizeLimit;
    int64_t samples = got * outChannels;
    const int copyBits = int(sampleBytes * 8);
    if (mixes) {
      // Weights apply to values of full scale 1.0, so every kind is brought to doubles first and
      // reduced to the copy's width only after the mix.
      DecodedToUnit(d.kind, b.decoded.get(), got * channels, b.wideIn.get());
      Mix(b.wideIn.get(), channels, matrix, outChannels, b.wideOut.get(), got);
      StoreDecodedSamples(DecodedSamples::Double, b.wideOut.get(), samples, copyBits, b.bytes.get());
    } else if (takesTwo && narrow) {
      // 16-bit words are picked as they are, without a detour through floating point, so the
      // chosen channels keep their exact values.
      TakeTwo(reinterpret_cast<const int16_t*>(b.decoded.get()), channels, choice.first, choice.second,
              b.narrowOut.get(), got);
      StoreDecodedSamples(DecodedSamples::Int16, b.narrowOut.get(), samples, copyBits, b.bytes.get());
    } else if (takesTwo) {
      // Wider kinds go through doubles, since three-byte samples have no C++ type that TakeTwo
      // could index.
      DecodedToUnit(d.kind, b.decoded.get(), got * channels, b.wideIn.get());
      TakeTwo(b.wideIn.get(), channels, choice.first, choice.second, b.wideOut.get(), got);
      StoreDecodedSamples(DecodedSamples::Double, b.wideOut.get(), samples, copyBits, b.bytes.get());
    } else {
      // Nothing is rearranged here: outChannels equals channels, so samples also counts what was
      // decoded.
      StoreDecodedSamples(d.kind, b.decoded.get(), samples, copyBits, b.bytes.get());
    }
    // A short write, as on a full disk, counts as a failure too.
    if (FileWrite(c.target, b.bytes.get(), samples * sampleBytes) != samples * sampleBytes) return ErrorCode::System;
    done += got;
    if (progress && !progress(d.Percent(done))) return ErrorCode::Cancelled;
  }
  if (d.Failure() != ErrorCode::None) return d.Failure();  // not the end of the source: a read error
  if (progress && !progress(100)) return ErrorCode::Cancelled;
  if (!FinishWavPcmHeader(c.target)) return ErrorCode::System;
  return c.target.Close() ? ErrorCode::None : ErrorCode::System;  // a late write error shows up here
}

// Runs a conversion with the progress events around it; the copy becomes NewCopyPath, or
// nothing is left behind.
ErrorCode ConvertWith(ImportDecoder& d, const ImportChoice& choice, const std::vector<ChannelRole>& roles,
                    int64_t frameLimit, const ConversionProgress& progress) {
  NotifyProgress(true);
  Conversion c;
  // Cleared so that a value left from earlier work is not taken for the cause of a failure here.
  // It is saved before Close and FileDelete, which may change it, and put back for the caller.
  errno = 0;
  ErrorCode result = Convert(c, d, choice, roles, frameLimit, progress);
  int error = errno;
  // After a failure the copy can still be open, and it is closed before being deleted.
  c.target.Close();
  if (result == ErrorCode::None) {
    // From here the temporary file belongs to the document. The copy is a WAV file, so the VOC
    // header flag is cleared with it.
    DocumentForRules().NewCopyPath = c.tempPath;
    DocumentForRules().NewCopyVocExtended = 0;
  } else if (!c.tempPath.empty()) {
    FileDelete(c.tempPath);
  }
  errno = error;
  NotifyProgress(false);
  return result;
}

}  // namespace

int CopyChannels(const ImportChoice& choice, int channels) {
  switch (choice.take) {
    case ChannelTake::MonoMix: return 1;
    case ChannelTake::StereoMix:
    case ChannelTake::TwoChannels: return 2;
    case ChannelTake::AsTheyAre: break;
  }
  return channels;
}

ImportCheck ExamineForImport(const std::string& path, ImportSource& source, ImportReaders readers) {
  source = {};
  {
    SndfileReader reader;
    if (reader.Open(path)) {
      DescribeSndfile(reader, source);
      // Once libsndfile can open the file its answer is final: a refused rate is not tried again
      // with FFmpeg.
      return source.streams.empty() ? ImportCheck::RateOutOfRange : ImportCheck::Importable;
    }
  }
  if (readers == ImportReaders::SndfileOnly || !ExamineWithFfmpeg(path, source)) {
    // Drops whatever the failed attempt may have filled in, so the caller sees an empty source.
    source = {};
    return ImportCheck::NotSound;
  }
  return source.streams.empty() ? ImportCheck::RateOutOfRange : ImportCheck::Importable;
}

ErrorCode ImportSoundFile(const std::string& path, const ImportSource& source, const ImportChoice& choice,
                        const ConversionProgress& progress) {
  // Also covers a source without streams, where even index 0 is refused.
  if (choice.stream >= source.streams.size()) return ErrorCode::CorruptFile;
  const SourceStream& stream = source.streams[choice.stream];
  std::unique_ptr<ImportDecoder> decoder;
  if (source.reader == SourceReader::Sndfile) {
    auto sndfile = std::make_unique<SndfileDecoder>();
    if (!sndfile->Open(path)) return sndfile->FileOpened() ? ErrorCode::CorruptFile : ErrorCode::System;
    decoder = std::move(sndfile);
  } else {
    ErrorCode error = ErrorCode::None;
    decoder = OpenFfmpegDecoder(path, stream.index, error);
    if (decoder == nullptr) return error;
  }
  // The file as it was examined: one that changed since is not converted on a guess.
  if (decoder->channels != stream.channels || decoder->rate != stream.sampleRate) return ErrorCode::CorruptFile;
  // A limit of -1 reads to the end of the stream. The roles come from the examination, as the
  // decoder does not supply them.
  return ConvertWith(*decoder, choice, stream.roles, -1, progress);
}

bool CanConvertToPcm(const std::string& path, const SoundFormat& format, ImportSource& source) {
  if (format.compression == CompressionNone) return false;
  std::unique_ptr<kpl::PlaySource> play;
  // The player is opened only to learn whether it can decode the file and with what channels and
  // rate; it is released on return. The caller's source stays untouched when the answer is false.
  if (OpenPlaySourceFor(path, format, play) != 0) return false;
  source = {};
  source.reader = SourceReader::Player;
  source.container = format.fileKind == FileKindVoc ? "VOC" : "WAV";
  SourceStream s;
  s.codec = EncodingWords(format);
  s.channels = play->Format().channels;
  s.sampleRate = uint32_t(play->Format().rate);
  source.streams.push_back(s);
  return true;
}

ErrorCode ConvertToPcmCopy(const std::string& path, const SoundFormat& format, int64_t frames,
                         const ConversionProgress& progress) {
  std::unique_ptr<kpl::PlaySource> play;
  int16_t opened = OpenPlaySourceFor(path, format, play);
  if (opened != 0) return opened == -306 ? ErrorCode::System : ErrorCode::CompressedFile;
  PlayDecoder decoder(std::move(play));
  // The count serves twice: as the expected length for the size check and progress, and as the
  // limit that cuts off any samples decoded beyond it. A negative count sets no limit.
  decoder.expectedFrames = frames;
  return ConvertWith(decoder, ImportChoice{}, {}, frames, progress);
}
