#pragma once
// Where a play's samples come from: the file's sample bytes as they are, decoded packed VOC
// data, or libsndfile's decoding of the compressed WAV encodings, always in the device format
// the play opens.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/layouts/file_layout.h"
#include "platform/layouts/sound_format.h"
#include "platform/sound/kpl_types.h"
#include "platform/sound/sdl_audio.h"

namespace kpl {

// Owns the open file it reads.
class PlaySource {
 public:
  PlaySource(OwnedFile file, const DeviceFormat& format) : file_(std::move(file)), format_(format) {}
  virtual ~PlaySource() = default;
  PlaySource(const PlaySource&) = delete;
  PlaySource& operator=(const PlaySource&) = delete;
  // Fills up to capacity bytes (a multiple of the frame size) and returns the count; 0 at the
  // end of the play, -1 when the file cannot be read.
  virtual int64_t Read(uint8_t* out, int64_t capacity) = 0;
  const DeviceFormat& Format() const { return format_; }

 protected:
  OwnedFile file_;
  DeviceFormat format_;
};

// Opens the source for a play request, the file by the link rule given: 0, -306 (missing or
// unreadable file, or one the rule refuses), -305 (neither VOC nor WAV), -304 (an encoding or a
// kind 2 format the driver cannot play).
int16_t OpenPlaySource(const std::string& path, LinkRule links, const PlayRequest& request,
                       const SoundFormat& format, std::unique_ptr<PlaySource>& source);

// True when the player can play the file's encoding (it opens libsndfile for the compressed
// WAV encodings, so those are checked by opening them).
bool PlayableEncoding(FileHandle file, const FileLayout& layout);

}  // namespace kpl
