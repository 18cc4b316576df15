#include "soundfile/file_kind.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/layouts/sound_format.h"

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

TEST(FileKind, OpenableExtensions) {
  struct Case { const char* name; bool openable; } cases[] = {
      {"take.wav", true},   {"TAKE.WAVE", true},  {"a.voc", true},     {"song.flac", true},
      {"Song.OGG", true},   {"x.mp3", true},      {"x.aiff", true},    {"x.aif", true},
      {"x.w64", true},      {"x.caf", true},      {"x.au", true},      {"x.rf64", true},
      {"notes.txt", false}, {"noext", false},     {"a.", false},       {"flac", false},
      {"/music.flac/readme", false},  // the dot of a directory is not an extension
      {"x.wav.bak", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HasOpenableExtension(c.name), c.openable) << c.name;
}

// Every kind libsndfile reads is in the table (under the extension libsndfile gives it), so a
// libsndfile that learns a kind shows up here; only headerless raw data cannot be opened, for
// nothing in it says its format.
TEST(FileKind, EveryKindLibsndfileReadsIsListed) {
  int count = 0;
  sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
  ASSERT_GT(count, 10);
  for (int i = 0; i < count; ++i) {
    SF_FORMAT_INFO info{};
    info.format = i;
    ASSERT_EQ(sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info), 0);
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RAW) continue;
    EXPECT_TRUE(HasOpenableExtension(std::string("x.") + info.extension)) << info.name << ": " << info.extension;
  }
}

}  // namespace
