#include "session/config.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/sound/kpl.h"
#include "session/error_codes.h"
#include "soundfile/file_info.h"
#include "soundfile/paths.h"
#include "soundfile/sound_header.h"

namespace {

constexpr int kAuditionOffset = 2;
constexpr int kAutoRewindOffset = 3;
constexpr int kOptionsOffset = 8;
constexpr int kTempDirOffset = 11;
constexpr int kWorkDirOffset = 155;
constexpr int kFormatOffset = 299;
const char kConfigName[] = "dstk.cfg";

// A directory field: NUL-terminated within its 144 bytes; a field with no NUL is cut at 143
// bytes so that no string runs past it.
std::string DecodeDirField(const uint8_t* field) {
  size_t length = 0;
  while (length < size_t(kConfigDirBytes - 1) && field[length] != 0) ++length;
  return std::string(reinterpret_cast<const char*>(field), length);
}

// Keeps the bytes of a field whose directory did not change; a directory that does not fit in
// 143 bytes is stored as an empty field, so the next start falls back to the start directory.
void EncodeDirField(uint8_t* field, const std::string& dir) {
  if (DecodeDirField(field) == dir) return;
  std::memset(field, 0, kConfigDirBytes);
  if (dir.size() < size_t(kConfigDirBytes)) std::memcpy(field, dir.data(), dir.size());
}

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// The directory for temporary files when nothing else is set: the start directory, or the
// user's cache directory when the start directory cannot be written.
std::string DefaultTempDir() {
  if (IsWritableDirectory(Session.StartDir)) return Session.StartDir;
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  std::string dir;
  if (cache != nullptr && *cache == '/') {
    dir = WithSlash(cache) + "sonitrek/";
  } else if (home != nullptr && *home != '\0') {
    dir = WithSlash(home) + ".cache/sonitrek/";
  } else {
    return Session.StartDir;
  }
  return MakeDirectories(dir) ? dir : Session.StartDir;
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
  KplGetFileFormat(Session.WorkingFilePath, Session.CurrentFormat);
}

std::string ProgramDirectory() {
  std::vector<char> buffer(4096);
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return CurrentDirectory();
  return DirectoryPart(std::string(buffer.data(), size_t(n)));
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
  std::string programDir = ProgramDirectory();
  if (FindFileSize(programDir + kConfigName) >= 0 || IsWritableDirectory(programDir)) {
    return programDir + kConfigName;
  }
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (config != nullptr && *config == '/') return WithSlash(config) + "sonitrek/" + kConfigName;
  if (home != nullptr && *home != '\0') return WithSlash(home) + ".config/sonitrek/" + kConfigName;
  return programDir + kConfigName;
}

void LoadConfig() {
  SessionState& s = Session;
  FileHandle file = FileOpenRead(s.ConfigPath);
  if (file != kNoFile) {
    std::array<uint8_t, kConfigImageBytes> image = s.ConfigImageBytes;
    FileRead(file, image.data(), kConfigImageBytes);  // a short file leaves the rest as it was
    FileClose(file);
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
  if (!IsUsableDirectory(s.TempDir, true)) s.TempDir = DefaultTempDir();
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
  s.WorkingVocExtended = f.fileKind == FileKindVoc ? 1 : 0;
  RebuildWorkingHeader();
}

int16_t CheckSampleRate() {
  SessionState& s = Session;
  if (s.CriticalAbort) return ErrNone;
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
  s.WorkingRateInvalid = ValidRate(f) ? 0 : 1;
  if (!ValidRate(f)) {
    f.sampleRate = 11025;
    s.DefaultFormat.sampleRate = 11025;
    return ErrInvalidRate;
  }
  return ErrNone;
}

bool WriteConfigFile() {
  std::string dir = DirectoryPart(Session.ConfigPath);
  if (!dir.empty() && !StatPath(dir).exists) MakeDirectories(dir);
  FileHandle file = FileCreate(Session.ConfigPath);
  if (file == kNoFile) return false;
  std::array<uint8_t, kConfigImageBytes> image = EncodeConfigImage();
  bool ok = FileWrite(file, image.data(), kConfigImageBytes) == kConfigImageBytes;
  return FileClose(file) && ok;
}
