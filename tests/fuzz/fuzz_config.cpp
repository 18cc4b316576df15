// A configuration file from anywhere: the image must come back byte for byte, and the start-up
// checks must leave only values the program can use.
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "platform/files.h"
#include "session/document_rules.h"
#include "session/session_state.h"
#include "soundfile/config.h"

// Feeds the input through two routes: straight into the decoder as an image, then as a
// configuration file through the start-up steps. The first route needs no valid values, only that
// nothing read is lost.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Begin();
  std::array<uint8_t, kConfigImageBytes> image{};
  // A shorter input leaves the tail of the image zero, and a longer one is cut at the image's
  // size.
  std::memcpy(image.data(), data, size < image.size() ? size : image.size());
  DecodeConfigImage(image);
  fuzz::Require(EncodeConfigImage() == image, "the image is written back as it was read");

  // The decoded image has filled the session, so a second fresh start keeps those values out of
  // the load.
  fuzz::Begin();
  Session.ConfigPath = fuzz::Put("dstk.cfg", data, size);
  LoadConfig();
  ValidateConfig();
  SessionState& s = Session;
  fuzz::Require(s.TempDir.starts_with('/') && s.TempDir.ends_with('/'), "the temp directory is absolute");
  fuzz::Require(s.WorkDir.starts_with('/') && s.WorkDir.ends_with('/'), "the work directory is absolute");
  fuzz::Require(IsWritableDirectory(s.TempDir), "the temp directory can be written");
  fuzz::Require(s.Audition <= 1 && s.AutoRewind <= 1, "the options are 0 or 1");
  const SoundFormat& f = s.CurrentFormat;
  fuzz::Require(f.bitsPerSample == 4 || f.bitsPerSample == 8 || f.bitsPerSample == 16, "bits");
  fuzz::Require(f.stereo == 0 || f.stereo == 1, "stereo");
  fuzz::Require(f.fileKind == 0 || f.fileKind == 1, "kind");
  fuzz::Require(f.compression >= 0 && f.compression <= 4, "compression");
  fuzz::Require(f.sampleRate != 0, "a rate");
  // Begin cleared this header, so one found here was made by the load or the checks.
  fuzz::Require(DocumentForRules().WorkingHeader != nullptr, "a header for the working file");
  std::array<uint8_t, kConfigImageBytes> written = EncodeConfigImage();
  DecodeConfigImage(written);
  fuzz::Require(EncodeConfigImage() == written, "what is written reads back the same");
  ChangeDirectory(fuzz::Dir());
  return 0;
}
