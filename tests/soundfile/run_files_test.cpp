// What runs own in a temp directory: dead runs' leftovers are cleaned, their unsaved work is
// offered and adopted, live runs are never touched.
#include "soundfile/run_files.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "session/session_state.h"
#include "platform/bytes.h"
#include "support/sound_fixtures.h"
#include "support/test_document.h"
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

// A run file's text; started < 0 leaves the start time out, as a run file of an earlier
// version does.
std::string RunText(const std::string& working, bool modified, const std::string& partial = "",
                    const std::string& saved = "", int64_t started = -1) {
  std::string text = "sonitrek run 1\n";
  if (started >= 0) text += "started " + std::to_string(started) + "\n";
  if (!working.empty()) text += "working " + working + "\nmodified " + (modified ? "1" : "0") + "\n";
  if (!saved.empty()) text += "saved " + saved + "\n";
  if (!partial.empty()) text += "partial " + partial + "\n";
  return text + "end\n";
}

int64_t NowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The run file's text without its "started" line, which must say a time in [from, to].
std::string TextAfterStart(const std::string& path, int64_t from, int64_t to) {
  Bytes bytes = ReadFileBytes(path);
  std::string text(bytes.begin(), bytes.end());
  size_t at = text.find("\nstarted ");
  if (at == std::string::npos) {
    ADD_FAILURE() << "no start time in " << text;
    return text;
  }
  size_t end = text.find('\n', at + 1);
  int64_t started = std::stoll(text.substr(at + 9, end - at - 9));
  EXPECT_GE(started, from);
  EXPECT_LE(started, to);
  return text.erase(at, end - at);
}

class RunFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSessionState(); }
  ScopedTempDir dir;
  ScopedTempDir elsewhere;  // where a save's partial copy lies
};

TEST_F(RunFilesTest, DeadRunsLeaveOnlyTheirUnsavedWorkAndLiveRunsAreNotTouched) {
  // Run A died with unsaved work (1 s at 11025 Hz), an undo file and a partial save elsewhere.
  const std::string partial = elsewhere / ".song.wav.sonitrek-partial-Ab3dE9";
  WriteText(dir / ".stkAAAAAA.run", RunText("stkAAAAAA-work01", true, partial, elsewhere.path()));
  WriteFileBytes(dir / "stkAAAAAA-work01", PcmWav(1, 11025, 8, Bytes(11025, 0x90)));
  WriteFileBytes(dir / "stkAAAAAA-undo01", PcmWav(1, 11025, 8, Bytes(100, 0x90)));
  WriteFileBytes(partial, Bytes(500, 1));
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
  int64_t before = NowNanoseconds();
  std::string prefix = RunFilePrefix(dir.path());
  int64_t after = NowNanoseconds();
  ASSERT_EQ(prefix.size(), 10u);
  std::string runFile = dir / ("." + prefix.substr(0, 9) + ".run");
  TestDocument().WorkingFilePath = dir / (prefix + "work01");
  WriteFileBytes(TestDocument().WorkingFilePath, PcmWav(1, 11025, 8, Bytes(100, 0x90)));
  WriteFileBytes(dir / (prefix + "undo01"), Bytes(44, 0));
  TestDocument().Modified = 1;
  NoteRunState();
  EXPECT_EQ(TextAfterStart(runFile, before, after), RunText(prefix + "work01", true));
  // A partial copy is noted with the directory it lies in, which stays listed once it is gone.
  const std::string partial = elsewhere / ".take.wav.sonitrek-partial-Zz0912";
  NotePartialCopy(partial);
  EXPECT_EQ(TextAfterStart(runFile, before, after), RunText(prefix + "work01", true, partial, elsewhere.path()));
  ForgetPartialCopy(partial);
  EXPECT_EQ(TextAfterStart(runFile, before, after), RunText(prefix + "work01", true, "", elsewhere.path()));
  EXPECT_TRUE(CleanDeadRuns(dir.path()).empty());  // this run is alive: nothing is offered

  EndRun(true);
  EXPECT_EQ(AllNames(dir), (std::vector<std::string>{runFile.substr(dir.path().size()), prefix + "work01"}));
  std::vector<LeftWork> left = CleanDeadRuns(dir.path());
  ASSERT_EQ(left.size(), 1u);
  DiscardLeftWork(left[0]);
  EXPECT_TRUE(AllNames(dir).empty());

  prefix = RunFilePrefix(dir.path());
  TestDocument().WorkingFilePath = dir / (prefix + "work02");
  WriteFileBytes(TestDocument().WorkingFilePath, Bytes(44, 0));
  TestDocument().Modified = 0;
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

// A run file is text anybody may have put there (an unpacked archive, a cloned repository):
// of the partial copies it names, only a file with the name a save gives its copy, in a
// directory the same run file lists as saved into, that is this user's regular file (not a
// link) and that nobody holds locked, is removed. Everything else stays byte for byte.
TEST_F(RunFilesTest, APlantedRunFileRemovesNothingButAPartialCopyOfItsOwnSave) {
  enum class Kind { File, Link, Locked };
  struct Case {
    const char* name;
    std::string partialName;  // in the directory "home", or in "other" when inOther
    bool inOther;
    bool listHome;  // the run file lists home as saved into
    Kind kind;
    bool removed;
  } cases[] = {
      {"AUserFileTheRunFileNames", "song.wav", false, false, Kind::File, false},
      {"AUserFileInTheListedDirectory", "song.wav", false, true, Kind::File, false},
      {"APartialNameInADirectoryNotListed", ".song.wav.sonitrek-partial-Ab3dE9", true, true, Kind::File, false},
      {"APartialNameWithNoDirectoryListed", ".song.wav.sonitrek-partial-Ab3dE9", false, false, Kind::File, false},
      {"ALinkUnderAPartialName", ".song.wav.sonitrek-partial-Ab3dE9", false, true, Kind::Link, false},
      {"APartialCopyStillLocked", ".song.wav.sonitrek-partial-Ab3dE9", false, true, Kind::Locked, false},
      {"FiveRandomLetters", ".song.wav.sonitrek-partial-Ab3dE", false, true, Kind::File, false},
      {"SevenRandomLetters", ".song.wav.sonitrek-partial-Ab3dE9x", false, true, Kind::File, false},
      {"ABlankAmongTheLetters", ".song.wav.sonitrek-partial-Ab3 E9", false, true, Kind::File, false},
      {"NoLeadingDot", "song.wav.sonitrek-partial-Ab3dE9", false, true, Kind::File, false},
      {"NoTargetName", "..sonitrek-partial-Ab3dE9", false, true, Kind::File, false},
      {"APartialCopyOfItsSave", ".song.wav.sonitrek-partial-Ab3dE9", false, true, Kind::File, true},
  };
  const Bytes userBytes = {'m', 'i', 'n', 'e'};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir home, other, temp;
    std::string path = (c.inOther ? other : home) / c.partialName;
    WriteFileBytes(home / "song.wav", userBytes);
    int locked = -1;
    if (c.kind == Kind::Link) {
      ASSERT_EQ(::symlink((home / "song.wav").c_str(), path.c_str()), 0);
    } else if (path != home / "song.wav") {
      WriteFileBytes(path, userBytes);
    }
    if (c.kind == Kind::Locked) {
      locked = ::open(path.c_str(), O_RDWR);
      ASSERT_EQ(::flock(locked, LOCK_EX | LOCK_NB), 0);
    }
    WriteText(temp / ".stkZZZZZZ.run", RunText("", false, path, c.listHome ? home.path() : ""));

    EXPECT_TRUE(CleanDeadRuns(temp.path()).empty());
    EXPECT_TRUE(AllNames(temp).empty()) << "a run file without work goes";
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(path)), !c.removed);
    EXPECT_EQ(ReadFileBytes(home / "song.wav"), userBytes);
    if (!c.removed) {
      EXPECT_EQ(ReadFileBytes(path), userBytes);
    }
    if (c.kind == Kind::Link) {
      EXPECT_TRUE(std::filesystem::is_symlink(path));
    }
    if (locked >= 0) ::close(locked);
  }
}

// A dead run's file may name as its working file only a file of that same run: a user's file,
// a live run's working file or another dead run's, named in a planted run file, is never
// offered (an adoption would rename it) and stays byte for byte.
TEST_F(RunFilesTest, ADeadRunOffersOnlyAWorkingFileOfItsOwn) {
  struct Case {
    const char* name;
    std::string named;  // the file the dead run's state names as its working file
  } cases[] = {
      {"AUserFile", "take.wav"},
      {"ALiveRunsWorkingFile", "stkDDDDDD-work01"},
      {"AnotherDeadRunsFile", "stkBBBBBB-work01"},
      {"ItsOwnIdWithoutTheDash", "stkZZZZZZwork01"},
  };
  const Bytes work = PcmWav(1, 11025, 8, Bytes(11025, 0x90));  // 1 s, real work to offer
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir temp;
    WriteFileBytes(temp / c.named, work);
    WriteText(temp / ".stkDDDDDD.run", RunText("stkDDDDDD-work01", true));
    int live = ::open((temp / ".stkDDDDDD.run").c_str(), O_RDWR);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX | LOCK_NB), 0);
    WriteText(temp / ".stkZZZZZZ.run", RunText(c.named, true));

    EXPECT_TRUE(CleanDeadRuns(temp.path()).empty());
    EXPECT_EQ(ReadFileBytes(temp / c.named), work);
    EXPECT_FALSE(std::filesystem::exists(temp / ".stkZZZZZZ.run")) << "a run file without work of its own goes";
    ::close(live);
  }
}

// Only real work is offered: a dead run's working file that holds no sound frame, or whose
// header the program cannot read, goes quietly with its run file.
TEST_F(RunFilesTest, AWorkingFileWithoutSoundIsRemovedInsteadOfOffered) {
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"NoBytes", {}},
      {"AWavHeaderOnly", PcmWav(1, 11025, 8, {})},
      {"AVocHeaderOnly", Concat({VocHeader(), Bytes{0}})},
      {"Garbage", Bytes(300, 0x5A)},
      {"ARateNoFileHas", PcmWav(1, 0xFFFFFFFF, 8, Bytes(300, 0x90))},
      {"ARateOfZero", PcmWav(1, 0, 8, Bytes(300, 0x90))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(dir / ".stkAAAAAA.run", RunText("stkAAAAAA-work01", true));
    WriteFileBytes(dir / "stkAAAAAA-work01", c.file);
    EXPECT_TRUE(CleanDeadRuns(dir.path()).empty());
    EXPECT_TRUE(AllNames(dir).empty());
  }
}

// Offers come oldest first by the runs' own start times, whatever order the directory lists
// them in; a run file without a start time (an earlier version's) is placed by its last change.
TEST_F(RunFilesTest, UnsavedWorkIsOfferedOldestRunFirst) {
  constexpr int64_t kSecond = 1000000000;
  struct Dead {
    const char* id;
    int64_t started;       // -1: no start time in the run file
    int64_t lastChangeSec; // the run file's modification time
  } dead[] = {
      {"AAAAAA", 3 * kSecond, 100}, {"BBBBBB", 1 * kSecond, 100}, {"CCCCCC", -1, 2}, {"DDDDDD", 4 * kSecond, 1}};
  for (const Dead& d : dead) {
    std::string id = d.id;
    WriteText(dir / (".stk" + id + ".run"), RunText("stk" + id + "-work01", true, "", "", d.started));
    WriteFileBytes(dir / ("stk" + id + "-work01"), PcmWav(1, 11025, 8, Bytes(110, 0x90)));
    struct timespec times[2] = {{d.lastChangeSec, 0}, {d.lastChangeSec, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / (".stk" + id + ".run")).c_str(), times, 0), 0);
  }
  const std::vector<std::string> oldestFirst = {"stkBBBBBB-work01", "stkCCCCCC-work01", "stkAAAAAA-work01",
                                                "stkDDDDDD-work01"};
  // Asked again (the answers were "later"), the order is the same.
  for (int ask = 0; ask < 2; ++ask) {
    std::vector<std::string> order;
    for (const LeftWork& work : CleanDeadRuns(dir.path())) order.push_back(work.path.substr(dir.path().size()));
    EXPECT_EQ(order, oldestFirst) << "ask " << ask;
  }
}

}  // namespace
