/*
 * Checks that a file name maps to a sound file kind by its extension in either letter case, and
 * that each kind maps back to an upper-case extension text.
 */
#include "soundfile/file_kind.h"

#include <gtest/gtest.h>

#include "platform/sound/sound_format.h"

namespace {

TEST(FileKind, NameRule) {
  // Just the text after the last dot counts, so a.voc.bak has no kind. WAV also accepts longer
  // endings such as wavx, while vocx is refused.
  struct Case { const char* name; int kind; } cases[] = {
      {"a.voc", FileKindVoc},        {"A.VOC", FileKindVoc},       {"song.VoC", FileKindVoc},
      {"a.b.voc", FileKindVoc},      {"/x/y/take.voc", FileKindVoc}, {"a.wav", FileKindWav},
      {"A.WAV", FileKindWav},        {"a.WAVE", FileKindWav},      {"a.wavx", FileKindWav},
      {"a.vocx", FileKindNone},      {"a.vo", FileKindNone},       {"a.wa", FileKindNone},
      {"noext", FileKindNone},       {"a.", FileKindNone},         {"a.voc.bak", FileKindNone},
      {"/snd.voc/file", FileKindNone},  // the dot of a directory is not an extension
      {"", FileKindNone},
  };
  for (const auto& c : cases) EXPECT_EQ(FileKindFromName(c.name), c.kind) << c.name;
}

TEST(FileKind, ExtensionTable) {
  EXPECT_STREQ(FileKindExtension(FileKindVoc), "VOC");
  EXPECT_STREQ(FileKindExtension(FileKindWav), "WAV");
  EXPECT_STREQ(FileKindExtension(FileKindNone), "");
}

}  // namespace
