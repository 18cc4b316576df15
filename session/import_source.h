#pragma once
// What the import finds in a file the program does not edit as it is, and what the user takes
// from it. Plain records: the session keeps those of a converted copy, for its title and for
// the question before the copy replaces its original.
#include <cstdint>
#include <string>
#include <vector>

// Where a channel sounds, as far as the file tells: for the mix-downs.
enum class ChannelRole : uint8_t {
  FrontLeft,
  FrontRight,
  Centre,
  Lfe,    // low-frequency effects: left out of a mix-down
  Left,   // any other channel on the left (side, back, front left of centre, above)
  Right,  // the same on the right
  Middle, // behind or above the middle (back centre, top centre)
  Other,  // not said
};

// One audio stream of a file. Most files hold one; video files may hold several.
struct SourceStream {
  int index = 0;          // the container's number for it
  std::string codec;      // in words: "24-bit PCM", "AAC", "Opus", "µ-law", ...
  bool pcm = false;       // plain PCM samples (the codec's words already say how wide)
  bool lossless = false;  // every sample can be told exactly (PCM, FLAC, ALAC, ...)
  int sourceBits = 0;     // the sample width of a lossless source; 0 when it has none
  bool floatSamples = false;
  bool eightBit = false;  // 8-bit PCM: the copy stays 8-bit
  int channels = 0;
  uint32_t sampleRate = 0;
  int64_t frames = -1;    // as the file states it; -1 when it does not
  std::string language;   // as tagged, or empty
  std::string title;      // the stream's own title, or empty
  std::vector<ChannelRole> roles;  // one per channel
};

// What the file carries beside the sound of its stream, which a copy in the program's own
// layout does not keep.
struct SourceExtras {
  bool title = false;
  bool artist = false;
  bool otherTags = false;     // any other tag (album, date, comment, the writing program, ...)
  bool broadcast = false;     // Broadcast WAV information (a bext chunk)
  bool cuePoints = false;     // cue points, markers or chapters
  bool otherChunks = false;   // other chunks of information (loops, instrument, XML, ...)
  bool video = false;
  bool picture = false;       // a cover picture
};

// Who reads the sound: libsndfile, FFmpeg's libraries, or the player (a compressed working
// file made into a PCM copy).
enum class SourceReader : uint8_t { Sndfile, Ffmpeg, Player };

struct ImportSource {
  SourceReader reader = SourceReader::Sndfile;
  std::string containerArticle = "a";  // or "an", for the container's name
  std::string container;         // "WAV", "MP4", "Matroska", ...
  bool containerIsCodec = false; // a bare stream of its codec (FLAC, MP3, ...): the codec says it all
  std::vector<SourceStream> streams;  // the audio streams the program can take
  SourceExtras extras;
  // A file refused for its rate: that rate, and the kind of file whose rates it was measured
  // against (the program's own, or a WAV copy).
  uint32_t refusedRate = 0;
  int16_t refusedKind = 1;
};

// What the user takes from a file with more than two channels.
enum class ChannelTake : uint8_t {
  AsTheyAre,   // one or two channels
  StereoMix,   // front left and right, the others folded in
  MonoMix,     // the stereo mix's two sides averaged
  TwoChannels, // first and second, by number
};

struct ImportChoice {
  size_t stream = 0;  // in ImportSource::streams
  ChannelTake take = ChannelTake::AsTheyAre;
  int first = 0;   // TwoChannels: the channels taken (0-based), left then right
  int second = 1;
};

// A converted copy's origin: the file it was made from (an import, or a compressed working
// file turned into PCM), what that file is, and what was taken from it.
struct CopyOrigin {
  std::string path;  // empty: the working file is no converted copy
  ImportSource source;
  ImportChoice choice;
};
