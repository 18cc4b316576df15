#include "soundfile/file_kind.h"

#include <strings.h>

#include "platform/layouts/sound_format.h"

namespace {

const char* const kExtensions[2] = {"VOC", "WAV"};

const char* const kOpenableExtensions[] = {
    // The program's own kinds.
    "wav", "wave", "voc",
    // What libsndfile reads for the import (its major formats, under the names files carry).
    "aif", "aiff", "aifc", "au", "snd", "avr", "caf", "flac", "htk", "iff", "svx", "8svx", "mat",
    "mpc", "mp1", "mp2", "mp3", "m1a", "ogg", "oga", "opus", "paf", "pvf", "rf64", "sd2", "sds",
    "sf", "ircam", "w64", "wve", "xi",
    // What FFmpeg's libraries read when libsndfile does not: phones', recorders' and videos'.
    "m4a", "mp4", "mov", "3gp", "m4b", "webm", "mkv", "mka", "wma", "asf", "aac", "ac3", "avi",
    "ts", "m2ts", "mts", "mpg", "wv", "ape", "amr",
};

}  // namespace

std::span<const char* const> OpenableExtensions() { return kOpenableExtensions; }

bool HasOpenableExtension(const std::string& name) {
  size_t slash = name.rfind('/');
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  const char* extension = name.c_str() + dot + 1;
  for (const char* known : kOpenableExtensions) {
    if (strcasecmp(extension, known) == 0) return true;
  }
  return false;
}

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
