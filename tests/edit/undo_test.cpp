/*
 * Checks the one-level undo on real files in a temporary directory. Each commit makes a new file
 * the working file and moves the previous one into the undo slot, and whatever was in that slot
 * drops out. An undo moves the slot's file back. A keep mark and the format flags travel with each
 * file through these moves, and the mark decides whether a file that drops out is deleted, so the
 * tests compare both the document's fields and the names left on disk.
 */
#include "edit/undo.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/layouts/sound_header.h"
#include "session/session_state.h"
#include "support/test_document.h"
#include "support/test_files.h"

namespace {

// Each file is a small 11025 Hz 8-bit mono WAV so that reading its format back works.
class UndoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSessionState();
    Session.TempDir = dir.path();
    Session.CurrentFormat.fileKind = FileKindWav;
  }
  void TearDown() override {
    TestDocument().WorkingHeader.reset();
    ResetSessionState();
  }
  std::string MakeWav(const std::string& name, int frames) {
    Bytes b;
    AppendText(b, "RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 bytes of WAVE, 24 of the fmt chunk and 8
    // of the data header make 36. At one byte a frame, 10 frames give 46.
    AppendLE32(b, 36 + frames);
    AppendText(b, "WAVEfmt ");
    AppendLE32(b, 16);
    AppendLE16(b, 1);
    AppendLE16(b, 1);
    AppendLE32(b, 11025);
    AppendLE32(b, 11025);
    AppendLE16(b, 1);
    AppendLE16(b, 8);
    AppendText(b, "data");
    AppendLE32(b, frames);
    b.resize(b.size() + frames, 0x80);
    WriteFileBytes(dir / name, b);
    return dir / name;
  }
  void Commit(const std::string& path, bool usersOwn = false) {
    std::string p = path;
    CommitWorkingCopy(p);
    EXPECT_TRUE(p.empty());
    // Set after the commit, which has by then carried the old working file's mark over to the undo
    // file; set earlier, it would mark the wrong file.
    TestDocument().KeepWorkingFile = usersOwn ? 1 : 0;
  }
  ScopedTempDir dir;
};

TEST_F(UndoTest, FirstCommitLeavesNothingToUndo) {
  Commit(MakeWav("a", 10));
  EXPECT_EQ(TestDocument().WorkingFilePath, dir / "a");
  EXPECT_TRUE(TestDocument().UndoFilePath.empty());
  EXPECT_EQ(TestDocument().UndoAvailable, 0);
  EXPECT_EQ(TestDocument().Modified, 1);
  EXPECT_FALSE(UndoLastChange());
}

TEST_F(UndoTest, EachCommitDeletesTheTemporaryUndoFile) {
  Commit(MakeWav("a", 10));
  Commit(MakeWav("b", 20));
  EXPECT_EQ(TestDocument().UndoFilePath, dir / "a");
  EXPECT_EQ(TestDocument().UndoAvailable, 1);
  // The pair was b over a; now it is c over b, and a is deleted.
  Commit(MakeWav("c", 30));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(TestDocument().UndoFilePath, dir / "b");
}

TEST_F(UndoTest, UndoDeletesTheNewerTemporaryFileAndRestoresFlags) {
  Commit(MakeWav("a", 10));
  // These flags belong to the copy about to be committed, so b takes them and a, now the undo
  // file, keeps its zeros.
  TestDocument().NewCopyVocExtended = 1;
  TestDocument().NewCopyMultiChunk = 1;
  Commit(MakeWav("b", 20));
  EXPECT_EQ(TestDocument().WorkingVocExtended, 1);
  EXPECT_EQ(TestDocument().UndoVocExtended, 0);
  ASSERT_TRUE(UndoLastChange());
  EXPECT_EQ(TestDocument().WorkingFilePath, dir / "a");
  EXPECT_EQ(TestDocument().WorkingVocExtended, 0);
  EXPECT_EQ(TestDocument().WorkingMultiChunk, 0);
  EXPECT_EQ(TestDocument().UndoAvailable, 0);
  EXPECT_TRUE(TestDocument().UndoFilePath.empty());
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"a"});
  ASSERT_NE(TestDocument().WorkingHeader, nullptr);
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 11025u);
  EXPECT_FALSE(UndoLastChange());  // one level only
}

TEST_F(UndoTest, TheUsersOwnFilesAreNeverDeleted) {
  Commit(MakeWav("temp1", 10));
  Commit(MakeWav("mine.wav", 20), /*usersOwn=*/true);  // opened without conversion
  // Pushes temp1 out of the pair, and being unmarked it is deleted.
  Commit(MakeWav("edit1", 30));
  EXPECT_EQ(TestDocument().KeepUndoFile, 1);
  Commit(MakeWav("edit2", 40));  // the user's file drops out of the pair but stays
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"edit1", "edit2", "mine.wav"}));

  Commit(MakeWav("mine2.wav", 50), /*usersOwn=*/true);
  ASSERT_TRUE(UndoLastChange());  // the user's own working file is left on disk
  EXPECT_EQ(TestDocument().WorkingFilePath, dir / "edit2");
  EXPECT_EQ(TestDocument().KeepWorkingFile, 0);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"edit2", "mine.wav", "mine2.wav"}));
}

TEST_F(UndoTest, UndoBringsBackTheUsersFileWithItsMark) {
  Commit(MakeWav("mine.wav", 20), /*usersOwn=*/true);
  Commit(MakeWav("edit", 30));
  ASSERT_TRUE(UndoLastChange());
  EXPECT_EQ(TestDocument().WorkingFilePath, dir / "mine.wav");
  EXPECT_EQ(TestDocument().KeepWorkingFile, 1);
  // The mark went back with mine.wav, and the emptied undo slot must not keep it.
  EXPECT_EQ(TestDocument().KeepUndoFile, 0);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"mine.wav"});
}

}  // namespace
