// What runs own in a temp directory: dead runs' leftovers are cleaned, their unsaved work is
// offered and adopted, live runs are never touched.
#include "soundfile/run_files.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "session/session_state.h"
#include "platform/bytes.h"
#include "support/sound_fixtures.h"
#include "support/test_files.h"

namespace {

// Every entry of the directory, run files included, sorted.
std::vector<std::string> AllNames(const ScopedTempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void WriteText(const std::string& path, const std::string& text) { WriteFileBytes(path, Bytes(text.begin(), text.end())); }

std::string RunText(const std::string& working, bool modified, const std::string& partial = "") {
  std::string text = "sonitrek run 1\n";
  if (!working.empty()) text += "working " + working + "\nmodified " + (modified ? "1" : "0") + "\n";
  if (!partial.empty()) text += "partial " + partial + "\n";
  return text + "end\n";
}

class RunFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSessionState(); }
  ScopedTempDir dir;
  ScopedTempDir elsewhere;  // where a save's partial copy lies
};

TEST_F(RunFilesTest, DeadRunsLeaveOnlyTheirUnsavedWorkAndLiveRunsAreNotTouched) {
  // Run A died with unsaved work (1 s at 11025 Hz), an undo file and a partial save elsewhere.
  WriteText(dir / ".stkAAAAAA.run", RunText("stkAAAAAA-work01", true, elsewhere / "stkPARTAL"));
  WriteFileBytes(dir / "stkAAAAAA-work01", PcmWav(1, 11025, 8, Bytes(11025, 0x90)));
  WriteFileBytes(dir / "stkAAAAAA-undo01", PcmWav(1, 11025, 8, Bytes(100, 0x90)));
  WriteFileBytes(elsewhere / "stkPARTAL", Bytes(500, 1));
  // Run B died with nothing unsaved; run C died before it wrote anything.
  WriteText(dir / ".stkBBBBBB.run", RunText("stkBBBBBB-work01", false));
  WriteFileBytes(dir / "stkBBBBBB-work01", PcmWav(1, 11025, 8, Bytes(50, 0x90)));
  WriteText(dir / ".stkCCCCCC.run", "");
  WriteFileBytes(dir / "stkCCCCCC-abcdef", Bytes(44, 0));
  // Run D is alive (its lock is held) with unsaved work; other files are nobody's runs'.
  WriteText(dir / ".stkDDDDDD.run", RunText("stkDDDDDD-work01", true));
  WriteFileBytes(dir / "stkDDDDDD-work01", PcmWav(1, 11025, 8, Bytes(50, 0x90)));
  WriteFileBytes(dir / "stkDDDDDD-undo01", Bytes(44, 0));
  WriteFileBytes(dir / "take.wav", PcmWav(1, 11025, 8, Bytes(50, 0x90)));
  WriteFileBytes(dir / "stkQWERTY", Bytes(44, 0));
  int live = ::open((dir / ".stkDDDDDD.run").c_str(), O_RDWR);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX | LOCK_NB), 0);

  EXPECT_TRUE(OtherLiveRunIn(dir.path()));
  std::vector<LeftWork> left = CleanDeadRuns(dir.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].path, dir / "stkAAAAAA-work01");
  EXPECT_EQ(left[0].runFile, dir / ".stkAAAAAA.run");
  EXPECT_EQ(left[0].seconds, 1u);
  EXPECT_EQ(left[0].hundredths, 0u);
  EXPECT_EQ(AllNames(dir), (std::vector<std::string>{".stkAAAAAA.run", ".stkDDDDDD.run", "stkAAAAAA-work01",
                                                     "stkDDDDDD-undo01", "stkDDDDDD-work01", "stkQWERTY", "take.wav"}));
  EXPECT_TRUE(elsewhere.Names().empty());
  // Asked again (a "later"), the same work is offered again.
  EXPECT_EQ(CleanDeadRuns(dir.path()).size(), 1u);

  ::close(live);  // run D dies too
  EXPECT_FALSE(OtherLiveRunIn(dir.path()));
  EXPECT_EQ(CleanDeadRuns(dir.path()).size(), 2u);
  EXPECT_EQ(AllNames(dir), (std::vector<std::string>{".stkAAAAAA.run", ".stkDDDDDD.run", "stkAAAAAA-work01",
                                                     "stkDDDDDD-work01", "stkQWERTY", "take.wav"}));
}

// A recording whose lengths lag behind its samples (cut off between two patches) gets them
// brought up to date when adopted; it then carries this run's name and the dead run is gone.
TEST_F(RunFilesTest, AdoptedWorkIsThisRunsOwnWithItsLengthsUpToDate) {
  Bytes samples = Ramp(3001, 1, 3);  // the last byte of the VOC data may be an old terminator
  Bytes wav = PcmWav(1, 11025, 8, Bytes(samples.begin(), samples.begin() + 1000));
  wav.insert(wav.end(), samples.begin() + 1000, samples.end());  // written, not yet described
  Bytes voc = Concat({VocHeader(), VocExtendedBlock(0xA54D, 0, 0), VocSoundBlock(166, 0, Bytes(samples.begin(), samples.begin() + 1000))});
  voc.insert(voc.end(), samples.begin() + 1000, samples.end());
  struct Case { const char* name; Bytes file; size_t dataStart; size_t keptSamples; } cases[] = {
      {"WAV", wav, 44, 3001},
      {"VOC", voc, 40, 3000},
  };
  Session.TempDir = dir.path();
  std::string prefix = RunFilePrefix(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(dir / ".stkAAAAAA.run", RunText("stkAAAAAA-rec001", true));
    WriteFileBytes(dir / "stkAAAAAA-rec001", c.file);
    std::vector<LeftWork> left = CleanDeadRuns(dir.path());
    ASSERT_EQ(left.size(), 1u);
    std::string adopted = AdoptLeftWork(left[0]);
    ASSERT_FALSE(adopted.empty());
    EXPECT_EQ(adopted.rfind(dir / prefix, 0), 0u) << adopted;
    EXPECT_FALSE(std::filesystem::exists(dir / ".stkAAAAAA.run"));
    EXPECT_FALSE(std::filesystem::exists(dir / "stkAAAAAA-rec001"));
    Bytes file = ReadFileBytes(adopted);
    ASSERT_GE(file.size(), c.dataStart + c.keptSamples);
    if (c.dataStart == 44) {
      EXPECT_EQ(file.size(), 44 + c.keptSamples + (c.keptSamples & 1));  // with its pad byte
      EXPECT_EQ(GetLE32(file.data() + 4), file.size() - 8);
      EXPECT_EQ(GetLE32(file.data() + 40), c.keptSamples);
    } else {
      EXPECT_EQ(file.size(), 40 + c.keptSamples + 1);
      EXPECT_EQ(file.back(), 0);
      EXPECT_EQ(GetLE24(file.data() + 35), c.keptSamples + 2);
    }
    EXPECT_EQ(Bytes(file.begin() + long(c.dataStart), file.begin() + long(c.dataStart + c.keptSamples)),
              Bytes(samples.begin(), samples.begin() + long(c.keptSamples)));
    std::filesystem::remove(adopted);
  }
  EndRun(false);
  EXPECT_TRUE(AllNames(dir).empty());
}

// The run file says which file is the working file and whether it is saved; the end of the run
// removes every file of the run, or keeps the unsaved working file with its run file.
TEST_F(RunFilesTest, TheRunFileFollowsTheWorkingFileAndTheEndKeepsOnlyUnsavedWork) {
  Session.TempDir = dir.path();
  std::string prefix = RunFilePrefix(dir.path());
  ASSERT_EQ(prefix.size(), 10u);
  std::string runFile = dir / ("." + prefix.substr(0, 9) + ".run");
  Session.WorkingFilePath = dir / (prefix + "work01");
  WriteFileBytes(Session.WorkingFilePath, PcmWav(1, 11025, 8, Bytes(100, 0x90)));
  WriteFileBytes(dir / (prefix + "undo01"), Bytes(44, 0));
  Session.Modified = 1;
  NoteRunState();
  Bytes text = ReadFileBytes(runFile);
  EXPECT_EQ(std::string(text.begin(), text.end()), RunText(prefix + "work01", true));
  NotePartialCopy(elsewhere / "stkPARTAL");
  text = ReadFileBytes(runFile);
  EXPECT_EQ(std::string(text.begin(), text.end()), RunText(prefix + "work01", true, elsewhere / "stkPARTAL"));
  ForgetPartialCopy(elsewhere / "stkPARTAL");
  EXPECT_TRUE(CleanDeadRuns(dir.path()).empty());  // this run is alive: nothing is offered

  EndRun(true);
  EXPECT_EQ(AllNames(dir), (std::vector<std::string>{runFile.substr(dir.path().size()), prefix + "work01"}));
  std::vector<LeftWork> left = CleanDeadRuns(dir.path());
  ASSERT_EQ(left.size(), 1u);
  DiscardLeftWork(left[0]);
  EXPECT_TRUE(AllNames(dir).empty());

  prefix = RunFilePrefix(dir.path());
  Session.WorkingFilePath = dir / (prefix + "work02");
  WriteFileBytes(Session.WorkingFilePath, Bytes(44, 0));
  Session.Modified = 0;
  EndRun(true);  // nothing unsaved: nothing stays
  EXPECT_TRUE(AllNames(dir).empty());
}

// What stands at a run file's name and is no file of a run (a pipe, a link, which in a shared
// temp directory anyone may put there) is never taken for a run, opened through, waited on,
// written or removed.
TEST_F(RunFilesTest, ALinkOrAPipeAtARunFilesNameIsNoRunAndIsLeftAlone) {
  // Another run's names: a pipe, and a link to a run file kept elsewhere. Followed, the link
  // would read as a dead run whose saved working file may go.
  ASSERT_EQ(::mkfifo((dir / ".stkAAAAAA.run").c_str(), 0600), 0);
  const std::string deadRun = RunText("stkBBBBBB-work01", false);
  WriteText(elsewhere / "dead.run", deadRun);
  ASSERT_EQ(::symlink((elsewhere / "dead.run").c_str(), (dir / ".stkBBBBBB.run").c_str()), 0);
  Bytes work = PcmWav(1, 11025, 8, Bytes(50, 0x90));
  WriteFileBytes(dir / "stkBBBBBB-work01", work);
  EXPECT_FALSE(OtherLiveRunIn(dir.path()));
  EXPECT_TRUE(CleanDeadRuns(dir.path()).empty());
  EXPECT_EQ(AllNames(dir), (std::vector<std::string>{".stkAAAAAA.run", ".stkBBBBBB.run", "stkBBBBBB-work01"}));
  EXPECT_TRUE(std::filesystem::is_fifo(dir / ".stkAAAAAA.run"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / ".stkBBBBBB.run"));
  Bytes text = ReadFileBytes(elsewhere / "dead.run");
  EXPECT_EQ(std::string(text.begin(), text.end()), deadRun);
  EXPECT_EQ(ReadFileBytes(dir / "stkBBBBBB-work01"), work);

  // This run's own run-file name, already taken by a pipe in one directory and by a link in
  // another: neither directory is marked (its files get the plain prefix), and what stands
  // there stays as it was.
  Session.TempDir = dir.path();
  std::string prefix = RunFilePrefix(dir.path());
  ASSERT_EQ(prefix.size(), 10u);
  std::string ownName = "." + prefix.substr(0, 9) + ".run";
  ScopedTempDir piped, linked;
  ASSERT_EQ(::mkfifo((piped / ownName).c_str(), 0600), 0);
  WriteFileBytes(elsewhere / "victim", {1, 2, 3});
  ASSERT_EQ(::symlink((elsewhere / "victim").c_str(), (linked / ownName).c_str()), 0);
  EXPECT_EQ(RunFilePrefix(piped.path()), "stk");
  EXPECT_EQ(RunFilePrefix(linked.path()), "stk");
  NoteRunState();
  EndRun(false);
  EXPECT_TRUE(std::filesystem::is_fifo(piped / ownName));
  EXPECT_TRUE(std::filesystem::is_symlink(linked / ownName));
  EXPECT_EQ(ReadFileBytes(elsewhere / "victim"), (Bytes{1, 2, 3}));
  EXPECT_EQ(AllNames(piped), (std::vector<std::string>{ownName}));
  EXPECT_EQ(AllNames(linked), (std::vector<std::string>{ownName}));
}

}  // namespace
