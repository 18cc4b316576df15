/*
 * Keeps the chosen output and input device names in a small text file, with Session as the source
 * when saving and the target when loading. Loading clears both names first, then takes only values
 * that pass the name check. Both directions derive the path from Session.ConfigPath, so that must
 * be set beforehand.
 */
#include "soundfile/device_choice.h"

#include "platform/files.h"
#include "session/session_state.h"
#include "soundfile/paths.h"

namespace {

const char kDeviceFileName[] = "sound-devices";
constexpr size_t kMostFileBytes = 4096;
constexpr size_t kMostNameBytes = 255;
const char kOutputKey[] = "output=";
const char kInputKey[] = "input=";

bool PlausibleName(const std::string& name) {
  if (name.size() > kMostNameBytes) return false;
  for (char c : name) {
    // The cast keeps UTF-8 bytes from 0x80 up, negative where char is signed, from counting as
    // control characters.
    if (uint8_t(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

// The value of the first line that starts with key, when it is a plausible name.
std::string ValueOf(const std::string& text, const std::string& key) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with(key)) {
      std::string value = line.substr(key.size());
      return PlausibleName(value) ? value : std::string();
    }
    // After a last line without a newline, end is text.size(), so start passes it and the loop
    // ends.
    start = end + 1;
  }
  return std::string();
}

}  // namespace

std::string DeviceChoicePath() { return DirectoryPart(Session.ConfigPath) + kDeviceFileName; }

void LoadDeviceChoice() {
  Session.OutputDevice.clear();
  Session.InputDevice.clear();
  OwnedFile file = FileOpenRead(DeviceChoicePath());
  if (file == kNoFile) return;
  bool tooLong = FileLength(file) > int64_t(kMostFileBytes);
  std::string text = tooLong ? std::string() : FileReadContents(file, kMostFileBytes);
  Session.OutputDevice = ValueOf(text, kOutputKey);
  Session.InputDevice = ValueOf(text, kInputKey);
}

bool SaveDeviceChoice() {
  std::string path = DeviceChoicePath();
  std::string dir = DirectoryPart(path);
  if (!dir.empty() && !StatPath(dir).exists && !MakeDirectories(dir)) return false;
  std::string text = "# The sound devices chosen in Sonitrek's Options > Set up (empty: the system default).\n";
  text += kOutputKey + Session.OutputDevice + "\n";
  text += kInputKey + Session.InputDevice + "\n";
  std::string fresh = RandomFileName(dir, "." + std::string(kDeviceFileName) + ".");
  OwnedFile file = FileCreateExclusive(fresh);
  if (file == kNoFile) return false;
  // Synced before the rename, so that a power cut does not leave the final name on unwritten data.
  bool written = FileWrite(file, text.data(), int64_t(text.size())) == int64_t(text.size()) && FileSync(file);
  bool closed = file.Close();
  if (written && closed && FileRename(fresh, path)) return true;
  // Deleting may change errno, and the caller is to see why the write or rename failed.
  int error = errno;
  FileDelete(fresh);
  errno = error;
  return false;
}
