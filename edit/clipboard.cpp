/*
 * Builds, stores and checks the header that leads the clipboard file. On the way out, the working
 * document's name, range and format become a header, which is encoded byte by byte and written as
 * one block. On the way in, ReadClipboard opens the file at Session.ClipboardPath, decodes the
 * block and accepts it only if it agrees with the file's length. The frame count and the header
 * query both rest on that one check, so neither sees a file that failed it.
 */
#include "edit/clipboard.h"

#include <cerrno>
#include <cstring>

#include "edit/sample_frames.h"
#include "platform/bytes.h"
#include "platform/layouts/sound_header.h"
#include "session/session_state.h"

namespace {

constexpr size_t kClipboardNameChars = kClipboardNameBytes - 1;

bool IsUtf8Continuation(char c) { return (uint8_t(c) & 0xC0) == 0x80; }

}  // namespace

std::string ClipboardSourceName(const std::string& displayName) {
  size_t slash = displayName.rfind('/');
  if (slash == std::string::npos) return {};
  std::string name = displayName.substr(slash + 1);
  if (name.size() <= kClipboardNameChars) return name;
  // name[cut] is the first byte dropped; if it continues a character, the cut backs up to that
  // character's lead byte. With 11 ASCII bytes and then a two-byte character, name[12] is a
  // continuation byte, so cut becomes 11.
  size_t cut = kClipboardNameChars;
  while (cut > 0 && IsUtf8Continuation(name[cut])) --cut;  // never split a character
  return name.substr(0, cut);
}

ClipboardHeader MakeClipboardHeader(int32_t start, int32_t end) {
  ClipboardHeader header;
  std::string name = ClipboardSourceName(WorkingDocument().DisplayName);
  // At most 12 bytes are copied into the zeroed 13, so the NUL stays.
  std::memcpy(header.name, name.data(), name.size());
  header.start = start;
  header.end = end;
  uint32_t frames = uint32_t(end - start);
  // A rate of 0 would divide by zero below.
  uint32_t rate = Session.CurrentFormat.sampleRate != 0 ? Session.CurrentFormat.sampleRate : 11025;
  uint32_t seconds = frames / rate;
  header.seconds = uint16_t(seconds > 0xFFFF ? 0xFFFF : seconds);
  // 30000 frames at 22050 give 1 second and 7950 left over, hence 36 hundredths. The product is
  // formed in 64 bits because a large rate could overflow 32.
  header.hundredths = uint8_t(uint64_t(frames % rate) * 100 / rate);
  header.format = Session.CurrentFormat;
  return header;
}

void EncodeClipboardHeader(const ClipboardHeader& header, uint8_t* out) {
  std::memcpy(out, header.name, kClipboardNameBytes);
  out[kClipboardNameBytes - 1] = 0;
  PutLE32(out + 13, uint32_t(header.start));
  PutLE32(out + 17, uint32_t(header.end));
  PutLE16(out + 21, header.seconds);
  out[23] = header.hundredths;
  EncodeSoundFormat(header.format, out + 24);
}

ClipboardHeader DecodeClipboardHeader(const uint8_t* in) {
  ClipboardHeader header;
  std::memcpy(header.name, in, kClipboardNameBytes);
  // The bytes come from a file and may lack a NUL, so one is forced.
  header.name[kClipboardNameBytes - 1] = 0;
  header.start = int32_t(GetLE32(in + 13));
  header.end = int32_t(GetLE32(in + 17));
  header.seconds = GetLE16(in + 21);
  header.hundredths = in[23];
  header.format = DecodeSoundFormat(in + 24);
  return header;
}

bool WriteClipboardHeader(FileHandle file, const ClipboardHeader& header) {
  uint8_t block[kClipboardHeaderBytes];
  EncodeClipboardHeader(header, block);
  return FileWrite(file, block, kClipboardHeaderBytes) == kClipboardHeaderBytes;
}

void EnsureClipboardPath() {
  if (Session.ClipboardPath.empty() && !Session.TempDir.empty()) {
    Session.ClipboardPath = Session.TempDir + kClipboardFileName;
  }
}

bool ClipboardHeaderFits(const ClipboardHeader& header, int64_t fileSize) {
  const SoundFormat& f = header.format;
  bool layout = (f.bitsPerSample == 8 || f.bitsPerSample == 16) && (f.stereo == 0 || f.stereo == 1) &&
                (f.fileKind == FileKindVoc || f.fileKind == FileKindWav) && f.compression == CompressionNone &&
                RateIsValid(f.fileKind, f.sampleRate);
  if (!layout || header.start < 0 || header.end <= header.start) return false;
  // stereo is 0 or 1 here, so adding 1 gives the channels. Frames 100 to 300 in 16-bit stereo take
  // 200 x 4 bytes, and the file must be exactly 842 long.
  int64_t frameBytes = int64_t(f.stereo + 1) * (f.bitsPerSample / 8);
  return fileSize == kClipboardHeaderBytes + (int64_t(header.end) - header.start) * frameBytes;
}

ClipboardRead ReadClipboard(ClipboardHeader& header, int64_t& size) {
  EnsureClipboardPath();
  if (Session.ClipboardPath.empty()) return ClipboardRead::None;
  OwnedFile file = FileOpenRead(Session.ClipboardPath, LinkRule::Refuse);
  if (file == kNoFile) {
    // These errors mean that no usable file stands at the name; any other, such as a denied
    // permission, is a real failure whose errno the caller reports.
    bool none = errno == ENOENT || errno == ENOTDIR || errno == ELOOP || errno == kNotRegularFile;
    return none ? ClipboardRead::None : ClipboardRead::Failed;
  }
  if (!FileOwnedByUser(file)) return ClipboardRead::None;  // another user's, however well formed
  uint8_t block[kClipboardHeaderBytes];
  size = FileLength(file);
  int64_t got = FileRead(file, block, kClipboardHeaderBytes);
  // Errors are told apart before the short read, which only means that the file is too small to be
  // a clipboard.
  if (size < 0 || got < 0) return ClipboardRead::Failed;
  if (got != kClipboardHeaderBytes) return ClipboardRead::None;
  header = DecodeClipboardHeader(block);
  return ClipboardHeaderFits(header, size) ? ClipboardRead::Fits : ClipboardRead::None;
}

int32_t ClipboardFramesOfSize(int64_t size) {
  // Divides by the working file's layout, not the clipboard's own: 800 sample bytes are 200 frames
  // in 16-bit stereo but 800 in 8-bit mono. Callers that need true frames must first make sure the
  // layouts match.
  int64_t frames = (size - kClipboardHeaderBytes) / WorkingChannels() /
                   (Session.CurrentFormat.bitsPerSample == 8 ? 1 : 2);
  return frames > INT32_MAX ? INT32_MAX : int32_t(frames);
}

int32_t ClipboardFrameCount() {
  ClipboardHeader header;
  int64_t size = 0;
  return ReadClipboard(header, size) == ClipboardRead::Fits ? ClipboardFramesOfSize(size) : -1;
}

bool ReadClipboardHeader(ClipboardHeader& header) {
  int64_t size = 0;
  // Read into a local so that the caller's header stays untouched unless the clipboard fits.
  ClipboardHeader read;
  if (ReadClipboard(read, size) != ClipboardRead::Fits) return false;
  header = read;
  return true;
}

void DeleteClipboardFile() {
  if (Session.ClipboardPath.empty()) return;
  // A failed edit calls this while its own errno is still to be reported.
  int saved = errno;
  FileDeleteOwn(Session.ClipboardPath);
  errno = saved;
}
