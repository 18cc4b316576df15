#include "soundfile/file_kind.h"

#include <strings.h>

#include "platform/sound/sound_format.h"

namespace {

const char* const kExtensions[2] = {"VOC", "WAV"};

}  // namespace

const char* FileKindExtension(int kind) {
  return (kind == FileKindVoc || kind == FileKindWav) ? kExtensions[kind] : "";
}

int FileKindFromName(const std::string& name) {
  // The extension is what follows the last "." of the file's own name, not of a directory.
  size_t slash = name.rfind('/');
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return FileKindNone;
  std::string extension = name.substr(dot + 1);
  if (strcasecmp(extension.c_str(), kExtensions[FileKindVoc]) == 0) return FileKindVoc;
  if (strncasecmp(extension.c_str(), kExtensions[FileKindWav], 3) == 0) return FileKindWav;
  return FileKindNone;
}
