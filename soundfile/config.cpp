#include "soundfile/config.h"

#include <cstring>

#include "platform/files.h"
#include "platform/layouts/sound_header.h"
#include "platform/sound/kpl.h"
#include "platform/user_dirs.h"
#include "session/document_rules.h"
#include "session/error_codes.h"
#include "soundfile/file_info.h"
#include "soundfile/paths.h"

namespace {

constexpr int kAuditionOffset = 2;
constexpr int kAutoRewindOffset = 3;
constexpr int kOptionsOffset = 8;
constexpr int kTempDirOffset = 11;
constexpr int kWorkDirOffset = 155;
constexpr int kFormatOffset = 299;
const char kConfigName[] = "dstk.cfg";
// The new image is written beside the configuration under this prefix and six random
// characters, then renamed over it.
const char kNewConfigPrefix[] = ".dstk.cfg-";

// A directory field: NUL-terminated within its 144 bytes; a field with no NUL is cut at 143
// bytes so that no string runs past it.
std::string DecodeDirField(const uint8_t* field) {
  size_t length = 0;
  while (length < size_t(kConfigDirBytes - 1) && field[length] != 0) ++length;
  return std::string(reinterpret_cast<const char*>(field), length);
}

// Keeps the bytes of a field whose directory did not change; a directory that does not fit in
// 143 bytes is stored as an empty field, so the next start falls back to the default one.
void EncodeDirField(uint8_t* field, const std::string& dir) {
  if (DecodeDirField(field) == dir) return;
  std::memset(field, 0, kConfigDirBytes);
  if (dir.size() < size_t(kConfigDirBytes)) std::memcpy(field, dir.data(), dir.size());
}

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// The directory for temporary files when nothing else is set: the user's cache directory
// (created private), or the start directory when there is no cache directory to be had.
std::string DefaultTempDir() {
  std::string cache = CacheDirectory();
  return MakePrivateDirectories(cache) ? cache : Session.StartDir;
}

// The rules Setup applies to a directory, for one read from the file: it must be absolute (a
// relative one would mean another place wherever the program starts), exist, and for the temp
// directory be writable. Makes the directory current when it exists; an empty field names no
// directory.
bool IsUsableDirectory(const std::string& dir, bool forTemp) {
  if (!dir.starts_with('/') || !ChangeToDirectoryOf(WithSlash(dir))) return false;
  return !forTemp || IsWritableDirectory(WithSlash(dir));
}

bool ValidRate(const SoundFormat& format) { return RateIsValid(format.fileKind, format.sampleRate); }

void AskDriverForFormat() {
  KplGetFileFormat(DocumentForRules().WorkingFilePath, Session.CurrentFormat);
}

// The image when the file holds one whole: an empty or short file (one cut off while it was
// written by an older program, or a stranger's) counts as missing.
bool ReadConfigImage(const std::string& path, std::array<uint8_t, kConfigImageBytes>& image) {
  OwnedFile file = FileOpenRead(path);
  if (file == kNoFile) return false;
  return FileRead(file, image.data(), kConfigImageBytes) == kConfigImageBytes;
}

}  // namespace

std::array<uint8_t, kConfigImageBytes> EncodeConfigImage() {
  std::array<uint8_t, kConfigImageBytes> image = Session.ConfigImageBytes;
  image[kAuditionOffset] = Session.Audition;
  image[kAutoRewindOffset] = Session.AutoRewind;
  std::memcpy(&image[kOptionsOffset], Session.ReservedOptions.data(), 3);
  EncodeDirField(&image[kTempDirOffset], Session.TempDir);
  EncodeDirField(&image[kWorkDirOffset], Session.WorkDir);
  EncodeSoundFormat(Session.CurrentFormat, &image[kFormatOffset]);
  return image;
}

void DecodeConfigImage(const std::array<uint8_t, kConfigImageBytes>& image) {
  Session.ConfigImageBytes = image;
  Session.Audition = image[kAuditionOffset];
  Session.AutoRewind = image[kAutoRewindOffset];
  std::memcpy(Session.ReservedOptions.data(), &image[kOptionsOffset], 3);
  Session.TempDir = DecodeDirField(&image[kTempDirOffset]);
  Session.WorkDir = DecodeDirField(&image[kWorkDirOffset]);
  Session.CurrentFormat = DecodeSoundFormat(&image[kFormatOffset]);
}

std::string FindConfigPath() {
  std::string dir = ConfigDirectory();
  return dir.empty() ? "" : dir + kConfigName;
}

void LoadConfig() {
  SessionState& s = Session;
  s.RefusedTempDir.clear();
  std::array<uint8_t, kConfigImageBytes> image = s.ConfigImageBytes;
  bool stored = !s.ConfigPath.empty() && ReadConfigImage(s.ConfigPath, image);
  if (stored) {
    DecodeConfigImage(image);
  } else {
    s.WorkDir = s.StartDir;
    s.TempDir = DefaultTempDir();
    s.CurrentFormat.fileKind = FileKindWav;
    s.CurrentFormat.sampleRate = 11025;
    s.CurrentFormat.bitsPerSample = 8;
    s.CurrentFormat.stereo = 0;
    s.CurrentFormat.compression = 0;
    s.Audition = 0;
    s.AutoRewind = 1;
  }
  s.DefaultFormat.fileKind = s.CurrentFormat.fileKind;
  s.DefaultFormat.sampleRate = s.CurrentFormat.sampleRate;
  s.DefaultFormat.stereo = s.CurrentFormat.stereo;
  s.DefaultFormat.bitsPerSample = s.CurrentFormat.bitsPerSample;
  if (!IsUsableDirectory(s.TempDir, true)) {
    std::string refused = s.TempDir;
    s.TempDir = DefaultTempDir();
    // Only a directory the user chose is told of; an empty field (one too long for it) names
    // nothing, and a default that cannot be used is told when no file can be made there.
    if (stored && !refused.empty() && refused != s.TempDir) s.RefusedTempDir = refused;
  }
  if (!IsUsableDirectory(s.WorkDir, false)) s.WorkDir = s.StartDir;
  // The checks went into each directory they accepted: the work directory (or the start
  // directory standing in for it) is the current one, so that relative names never resolve in
  // the temp directory.
  ChangeToDirectoryOf(WithSlash(s.WorkDir));
}

void ValidateConfig() {
  SessionState& s = Session;
  s.TempDir = WithSlash(s.TempDir);
  s.WorkDir = WithSlash(s.WorkDir);
  auto flag = [](uint8_t& v) { v = v == 1 ? 1 : 0; };
  flag(s.Audition);
  flag(s.AutoRewind);
  for (uint8_t& option : s.ReservedOptions) flag(option);
  SoundFormat& f = s.CurrentFormat;
  if (f.bitsPerSample != 4 && f.bitsPerSample != 8 && f.bitsPerSample != 16) f.bitsPerSample = 8;
  if (f.stereo != 1) f.stereo = 0;
  if (f.fileKind < 0 || f.fileKind > 1) f.fileKind = FileKindWav;
  if (f.compression < 0 || f.compression > 4) f.compression = 0;
  if (f.fileKind == FileKindVoc && !ValidRate(f)) {
    f.sampleRate = 11025;
    s.DefaultFormat.sampleRate = 11025;
  } else if (f.fileKind == FileKindWav && f.sampleRate == 0) {
    f.sampleRate = 11025;
  }
  // No working file exists yet; the first one is made in this format, and a new VOC file has
  // the extended layout.
  DocumentForRules().WorkingVocExtended = f.fileKind == FileKindVoc ? 1 : 0;
  RebuildWorkingHeader();
}

ErrorCode CheckSampleRate() {
  SessionState& s = Session;
  if (s.CriticalAbort) return ErrorCode::None;
  SoundFormat& f = s.CurrentFormat;
  f.sampleRate = 0;
  AskDriverForFormat();
  if (f.sampleRate == 0) {
    f.fileKind = f.fileKind == FileKindVoc ? FileKindWav : FileKindVoc;
    AskDriverForFormat();
    if (f.sampleRate == 0) {
      f.fileKind = f.fileKind == FileKindVoc ? FileKindWav : FileKindVoc;
      AskDriverForFormat();
      f.sampleRate = 11025;
    }
  }
  // A rate the program cannot describe is shown as 11025 Hz; until another file is loaded no
  // edit may write a header at that rate (it would change the sound's speed).
  DocumentForRules().WorkingRateInvalid = ValidRate(f) ? 0 : 1;
  if (!ValidRate(f)) {
    f.sampleRate = 11025;
    s.DefaultFormat.sampleRate = 11025;
    return ErrorCode::InvalidRate;
  }
  return ErrorCode::None;
}

// The image goes into a new file beside the configuration, which reaches the disk before it
// is renamed over the old one: whatever ends the program, the name holds the old image or the
// new one, never a part. A link at the name is replaced by the file; where it led is never
// written.
bool WriteConfigFile() {
  const std::string& path = Session.ConfigPath;
  if (path.empty()) return false;
  std::string dir = DirectoryPart(path);
  if (!MakePrivateDirectories(dir)) return false;
  // What a run killed while writing left; one writing now holds its file locked.
  RemoveUnlockedFiles(dir, std::string(kNewConfigPrefix) + "??????");
  std::string fresh;
  OwnedFile file = CreateLockedUniqueFile(dir, kNewConfigPrefix, fresh);
  if (file == kNoFile) return false;
  std::array<uint8_t, kConfigImageBytes> image = EncodeConfigImage();
  // Renamed while still open, so that its lock keeps it from another run's removal above.
  bool ok = FileWrite(file, image.data(), kConfigImageBytes) == kConfigImageBytes && FileSync(file) &&
            FileRename(fresh, path);
  file.Close();
  if (!ok) FileDelete(fresh);
  return ok;
}
