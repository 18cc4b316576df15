// The multi-chunk prompt as the user sees it, on the kit's headless screen.
#include <gtest/gtest.h>

#include <filesystem>

#include "edit/open_sound_file.h"
#include "platform/kit/kit_keys.h"
#include "session/session_state.h"
#include "soundfile/sound_header.h"
#include "support/headless_kit.h"
#include "support/test_files.h"
#include "support/voc_fixtures.h"
#include "ui/file_commands.h"

namespace {

class MultiChunkPromptScreenTest : public HeadlessKitTest {
 protected:
  void SetUp() override {
    HeadlessKitTest::SetUp();
    ResetSessionState();
    std::filesystem::create_directory(dir / "tmp");
    Session.TempDir = dir / "tmp/";
  }
  void TearDown() override {
    DestroySoundHeader(Session.WorkingHeader);
    ResetSessionState();
    HeadlessKitTest::TearDown();
  }
  // The rows of the screen that hold text, each cut to its text.
  static std::vector<std::string> ScreenLines() {
    std::vector<std::string> lines;
    for (int row = 0; row < 25; ++row) lines.push_back(KitHeadlessRowText(row));
    return lines;
  }
  static bool Shows(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  ScopedTempDir dir;
};

TEST_F(MultiChunkPromptScreenTest, SecondChoiceLoadsTheFileAsItIs) {
  Bytes b = VocFileHeaderBytes();
  AppendVocBlock(b, 1, Type1Body(165, 0, SoundBytes(100, 0)));
  AppendVocBlock(b, 2, SoundBytes(100, 0));
  b.push_back(0);
  std::string name = dir / "multi.voc";
  WriteFileBytes(name, b);
  std::vector<std::string> seen;
  KitHeadlessPushKey(kKeyDown);
  LookWhenKeysRunOut([&] { seen = ScreenLines(); }, kKeyEnter);
  OpenSoundFile(name);
  EXPECT_TRUE(Shows(seen, "This is a Multi-chunk file that is too big for a"));
  EXPECT_TRUE(Shows(seen, "VOC file.  Do you want to convert it to a WAV file?"));
  EXPECT_TRUE(Shows(seen, " yes (load this file)          "));
  EXPECT_TRUE(Shows(seen, " no (load this file)        "));
  EXPECT_TRUE(Shows(seen, " cancel (do NOT load this file)  "));
  EXPECT_EQ(Session.WorkingFilePath, name);
  EXPECT_EQ(Session.WorkingMultiChunk, 1);
}

TEST_F(MultiChunkPromptScreenTest, EscapeLoadsNothing) {
  Bytes b = VocFileHeaderBytes();
  AppendVocBlock(b, 3, {0x10, 0x27, 165});  // nothing the probe can examine
  b.push_back(0);
  std::string name = dir / "odd.voc";
  WriteFileBytes(name, b);
  std::vector<std::string> seen;
  LookWhenKeysRunOut([&] { seen = ScreenLines(); }, kKeyEscape);
  OpenSoundFile(name);
  EXPECT_TRUE(Shows(seen, "This is a multi-chunk file."));
  EXPECT_TRUE(Shows(seen, "Do you want to convert it?"));
  EXPECT_TRUE(Session.WorkingFilePath.empty());
  EXPECT_EQ(Session.DisplayName, "");
}

}  // namespace
