// Start-up and shutdown: the session's first working file and configuration, the splash box
// and the command-line file, the disk prompt, the dispatch table and a pass of the main loop.
#include "app/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "app/command_line.h"
#include "app/main_loop.h"
#include "app/shutdown.h"
#include "platform/file_failure.h"
#include "platform/layouts/sound_header.h"
#include "platform/sound/kpl.h"
#include "session/session_state.h"
#include "soundfile/paths.h"
#include "soundfile/run_files.h"
#include "soundfile/temp_files.h"
#include "support/edit_fixture.h"
#include "support/fake_driver.h"
#include "support/shell_fixture.h"
#include "support/test_document.h"
#include "support/voc_fixtures.h"
#include "ui/critical_error.h"
#include "ui/main_screen.h"
#include "ui/splash.h"

namespace {

// A configuration image: the options, both directories and the format (kind, rate, bits,
// stereo) at their offsets.
Bytes ConfigImage(uint8_t audition, uint8_t autoRewind, const std::string& directory, int16_t kind,
                  uint32_t rate, int16_t bits, int16_t stereo) {
  // The zero fill matters: it ends both directory texts, which are copied in without a terminator,
  // and leaves every byte not set below at 0.
  Bytes b(317, 0);
  b[2] = audition;
  b[3] = autoRewind;
  std::copy(directory.begin(), directory.end(), b.begin() + 11);
  std::copy(directory.begin(), directory.end(), b.begin() + 155);
  // The stored order is not the parameter order: rate (4 bytes), bits, stereo, then kind (2 bytes
  // each), so the 10 bytes fill offsets 299 to 308.
  Bytes format;
  AppendLE32(format, rate);
  AppendLE16(format, uint16_t(bits));
  AppendLE16(format, uint16_t(stereo));
  AppendLE16(format, uint16_t(kind));
  std::copy(format.begin(), format.end(), b.begin() + 299);
  return b;
}

// The session starts with a configuration that names dir as its temp and work directory, as a
// user's would; the first-run test removes it.
class StartupTest : public ShellTest {
 protected:
  // The shell's set-up comes first because the line after it needs Session.ConfigPath and dir. A
  // test that wants another configuration overwrites or removes this one before it calls
  // StartSession, which is when it is read.
  void SetUp() override {
    ShellTest::SetUp();
    WriteFileBytes(Session.ConfigPath, ConfigImage(0, 1, dir.path(), FileKindWav, 11025, 8, 0));
  }
  void TearDown() override {
    KplClose();
    ShellTest::TearDown();
  }
  static int64_t SizeOf(const std::string& path) { return FindFileSize(path); }
};

// With no configuration the working copies go to the user's cache directory, made private;
// the work directory is the start directory.
TEST_F(StartupTest, FirstRunMakesAnEmptyWavWorkingFileInTheCacheDirectory) {
  // Undoes what SetUp wrote, so that StartSession finds no configuration and has to choose its
  // defaults.
  std::filesystem::remove(Session.ConfigPath);
  // The variable must be set here: building a std::string from a null pointer is undefined.
  std::string cache = std::string(std::getenv("XDG_CACHE_HOME")) + "/sonitrek/";
  StartSession();
  const SessionState& s = Session;
  EXPECT_EQ(s.CurrentFormat.fileKind, FileKindWav);
  EXPECT_EQ(s.CurrentFormat.sampleRate, 11025u);
  EXPECT_EQ(s.CurrentFormat.bitsPerSample, 8);
  EXPECT_EQ(s.CurrentFormat.stereo, 0);
  EXPECT_EQ(s.AutoRewind, 1);
  EXPECT_EQ(s.Audition, 0);
  EXPECT_EQ(s.TempDir, cache);
  EXPECT_EQ(s.WorkDir, dir.path());
  EXPECT_EQ(DirectoryPart(TestDocument().WorkingFilePath), cache);
  EXPECT_EQ(std::filesystem::status(cache).permissions(), std::filesystem::perms::owner_all);
  // 44 bytes are a PCM WAV header with no sample after it.
  EXPECT_EQ(SizeOf(TestDocument().WorkingFilePath), 44);
  EXPECT_EQ(TestDocument().Modified, 0);
  EXPECT_EQ(TestDocument().DisplayName, "");
  EXPECT_EQ(s.PasteAvailable, 0);
  EXPECT_EQ(s.PlayPosition, 0);
  std::vector<std::string> none;
  EXPECT_EQ(dir.Names(), none);  // nothing in the start directory
  // These files lie outside dir, so the test removes them itself. EndRun(false) also deletes this
  // run's run file and clears the run id held in the process, so that a later session in the same
  // process starts a new run.
  FileDelete(TestDocument().WorkingFilePath);
  EndRun(false);
}

// Both places for the working file are made to fail, the start directory and the cache directory,
// and the message has to name the start directory and the menu entry that changes it.
TEST_F(StartupTest, ATempDirectoryNoFileCanBeMadeInIsNamedOnceWithTheWayOut) {
  // No configuration, and neither the start directory nor the cache directory can hold the
  // working file.
  std::filesystem::remove(Session.ConfigPath);
  // A regular file cannot have anything below it, so "plain/cache" cannot be created even by root,
  // whom a directory without write permission would not stop.
  WriteFileBytes(dir / "plain", {1});
  const char* previous = std::getenv("XDG_CACHE_HOME");
  // The value is copied before setenv, which may change or free the text that getenv pointed to.
  std::string saved = previous ? previous : "";
  setenv("XDG_CACHE_HOME", (dir / "plain/cache").c_str(), 1);
  Session.StartDir = dir / "gone/";
  int messages = 0;
  bool named = false;
  // There are more Enters than one message needs, so that a message shown a second time is
  // answered and counted instead of leaving the program waiting for a key.
  StepWhenKeysRunOut({kKeyEnter, kKeyEnter, kKeyEnter}, [&](size_t) {
    if (!OnScreen("Cannot make files in the temp directory")) return;
    ++messages;
    named = OnScreen(dir / "gone/") && OnScreen("Options > Set up");
  });
  StartSession();
  // A variable that was not set before is removed again, since an empty value is not the same as
  // none to code that asks getenv.
  if (previous) setenv("XDG_CACHE_HOME", saved.c_str(), 1);
  else unsetenv("XDG_CACHE_HOME");
  EXPECT_EQ(messages, 1);
  EXPECT_TRUE(named);
  // The bare system error text must not appear: the message is about the directory, not about
  // errno.
  EXPECT_FALSE(OnScreen("Permission denied"));
}

// A configured temp directory that is gone gives way to the default one, and the user is told
// once, with both named; the work directory stays.
TEST_F(StartupTest, AnUnusableConfiguredTempDirectoryIsNamedOnceWithTheOneUsedInstead) {
  // Only the temp directory at offset 11 is replaced below. The work directory at offset 155 still
  // names dir, which is what the check of WorkDir relies on.
  Bytes image = ConfigImage(0, 1, dir.path(), FileKindWav, 11025, 8, 0);
  std::string gone = dir / "gone/";
  std::copy(gone.begin(), gone.end(), image.begin() + 11);
  image[11 + gone.size()] = 0;
  WriteFileBytes(Session.ConfigPath, image);
  std::string cache = std::string(std::getenv("XDG_CACHE_HOME")) + "/sonitrek/";
  int notices = 0;
  bool named = false;
  // The notice is counted at every wait for a key, so one that came back after the first Enter
  // would make the count 2.
  StepWhenKeysRunOut({kKeyEnter, kKeyEnter}, [&](size_t) {
    if (!OnScreen("The temp directory")) return;
    ++notices;
    named = OnScreen(gone) && OnScreen(cache) && OnScreen("cannot be used");
  });
  StartSession();
  EXPECT_EQ(notices, 1);
  EXPECT_TRUE(named);
  EXPECT_EQ(Session.TempDir, cache);
  EXPECT_EQ(Session.WorkDir, dir.path());
  EXPECT_EQ(DirectoryPart(TestDocument().WorkingFilePath), cache);
  FileDelete(TestDocument().WorkingFilePath);
  EndRun(false);
}

// Audition 1 and AutoRewind 0 are the reverse of what SetUp writes and of what a first run gives,
// so values that come from the defaults instead of the file would fail here.
TEST_F(StartupTest, ConfiguredFormatAndOptionsAreUsed) {
  WriteFileBytes(Session.ConfigPath, ConfigImage(1, 0, dir.path(), FileKindVoc, 8000, 8, 0));
  StartSession();
  EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindVoc);
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 8000u);  // a rate the VOC time constants hold exactly
  EXPECT_EQ(Session.CurrentFormat.stereo, 0);
  EXPECT_EQ(Session.Audition, 1);
  EXPECT_EQ(Session.AutoRewind, 0);
  // The sum is 26 bytes of file header, 8 for the type 8 block, 6 for the type 1 block up to its
  // samples, and 1 for the terminator.
  EXPECT_EQ(SizeOf(TestDocument().WorkingFilePath), 41);  // the extended VOC header and the terminator
}

// The clipboard file has to be in place before StartSession, the only call here that can set
// PasteAvailable.
TEST_F(StartupTest, ClipboardLeftByAnEarlierRunMakesPasteAvailable) {
  WriteFileBytes(dir / "~STKCLIP.TMP", ClipboardFile("a.wav", 5, 15, 0, 0, 11025, 8, 0, 1, Bytes(10, 0x80)));
  StartSession();
  EXPECT_EQ(Session.PasteAvailable, 1);
}

// The file has the right name and is not empty, but all its 52 bytes are 0x80, so PasteAvailable
// has to depend on the content and not on the file being there.
TEST_F(StartupTest, AFileAtTheClipboardsNameThatTheProgramNeverWroteIsNoClipboard) {
  WriteFileBytes(dir / "~STKCLIP.TMP", Bytes(42 + 10, 0x80));
  StartSession();
  EXPECT_EQ(Session.PasteAvailable, 0);
}

// SDL takes its audio driver from SDL_AUDIODRIVER, and a name it does not know makes opening the
// sound device fail on any machine, with or without sound hardware. The session must still get its
// empty 44-byte working file.
TEST_F(StartupTest, WithoutASoundDeviceTheSessionStartsWithoutTheDriver) {
  const char* previous = std::getenv("SDL_AUDIODRIVER");
  std::string saved = previous ? previous : "";
  setenv("SDL_AUDIODRIVER", "no-such-audio-driver", 1);
  StartSession();
  if (previous) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else unsetenv("SDL_AUDIODRIVER");
  EXPECT_EQ(Session.DriverPresent, 0);
  EXPECT_EQ(SizeOf(TestDocument().WorkingFilePath), 44);
}

TEST_F(StartupTest, AbortedDiskPromptWhileReadingTheConfigurationStopsTheSession) {
  // Written before the failure is injected, so that the failing open is the program's own and not
  // this one.
  WriteFileBytes(Session.ConfigPath, ConfigImage(0, 1, dir.path(), FileKindWav, 22050, 16, 0));
  SetCriticalErrorPrompt(CriticalErrorHandler);
  // The answer is queued beforehand because the prompt reads its key inside the StartSession call,
  // where the test has no chance to act.
  KitHeadlessPushKey(KitCharKey('a'));
  InjectFileFailure(EIO, FileCallKind::Open);
  StartSession();
  EXPECT_TRUE(OnScreen(" Make sure you have a disk inserted and the door is closed."));
  EXPECT_TRUE(OnScreen(" Press A to abort this operation, or any other key"));
  EXPECT_EQ(Session.CriticalAbort, kCriticalAbortValue);
  EXPECT_EQ(TestDocument().WorkingFilePath, "");  // nothing after the configuration ran
  // No working file, run file or other trace may be in the directory; the configuration written
  // above is the one name allowed.
  EXPECT_TRUE(dir.Names().empty() || dir.Names() == std::vector<std::string>{"dstk.cfg"});
}

// Any key but "a" in either case tries the call again, and the second try succeeds because the
// injected failure is used up by the first. With "a" the open fails and CriticalAbort stays set.
TEST_F(StartupTest, DiskPromptRetriesOnAnyKeyButA) {
  SetCriticalErrorPrompt(CriticalErrorHandler);
  WriteFileBytes(dir / "f", Bytes{1, 2, 3});
  struct Case {
    int key;
    bool opens;
  };
  for (Case c : {Case{KitCharKey('r'), true}, Case{kKeyEnter, true}, Case{KitCharKey('A'), false},
                 Case{KitCharKey('a'), false}}) {
    // An aborted case leaves CriticalAbort set, and path services refuse to work while it is, so
    // each case has to start with it cleared.
    Session.CriticalAbort = 0;
    // The key goes in first, since the prompt comes up and is answered within FileOpenRead.
    KitHeadlessPushKey(c.key);
    InjectFileFailure(EIO, FileCallKind::Open);
    OwnedFile f = FileOpenRead(dir / "f");
    EXPECT_EQ(f != kNoFile, c.opens) << c.key;
    EXPECT_EQ(Session.CriticalAbort, c.opens ? 0 : kCriticalAbortValue);
    f.Close();
  }
}

// The pause is counted in hundredths of a second: 100 is the full second, and the limit of 110
// leaves a little room without letting a second pause through.
TEST_F(StartupTest, SplashStaysASecondWhenNoFileIsNamed) {
  TestDocument().DisplayName = "";
  ShowSplashAndOpenFile(TestDocument().DisplayName);
  EXPECT_GE(KitHeadlessPausedHundredths(), 100);
  EXPECT_LT(KitHeadlessPausedHundredths(), 110);
}

TEST_F(StartupTest, MissingCommandLineFileIsReportedWithItsFullPath) {
  StartSession();
  std::string working = TestDocument().WorkingFilePath;
  // Done after StartSession, so that the relative name below is looked up in home; the message
  // must then show home's path before the name.
  ChangeDirectory(home.path());
  TestDocument().DisplayName = "nosuch.wav";
  std::vector<std::string> splash;
  bool message = false;
  // The callback runs while the message box waits for a key, the only moment when both the box and
  // the splash can be read from the screen. The Enter given as the last argument then closes the
  // box.
  LookWhenKeysRunOut([&] {
    // Rows 7, 8, 9 and 16 are the top edge, the two lines of text and the bottom edge of the
    // splash, each 27 cells wide from column 26.
    splash = {Text(7, 26, 27), Text(8, 26, 27), Text(9, 26, 27), Text(16, 26, 27)};
    message = OnScreen(" Cannot find " + home / "nosuch.wav" + " ");
  }, kKeyEnter);
  ShowSplashAndOpenFile(TestDocument().DisplayName);
  // The line character takes several bytes in UTF-8, so it is appended as a string 25 times; with
  // the two corners that makes the 27 cells read above.
  std::string edge;
  for (int i = 0; i < 25; ++i) edge += "─";
  EXPECT_EQ(splash, (std::vector<std::string>{"┌" + edge + "┐", "│  Korvane Technologies   │",
                                              "│        Sonitrek         │", "└" + edge + "┘"}));
  EXPECT_TRUE(message);
  // The name must go when the file does not open, or the session would carry a name that does not
  // belong to its working file, which is still the empty one.
  EXPECT_EQ(TestDocument().DisplayName, "");
  EXPECT_EQ(TestDocument().WorkingFilePath, working);
  EXPECT_LT(KitHeadlessPausedHundredths(), 100);  // no second's pause with a name given
}

// A name on the command line that is not a sound file to read is named for what it is (a pipe,
// a directory, a file that may not be read), never as missing; nothing is opened.
TEST_F(StartupTest, ANameOnTheCommandLineThatIsNoReadableFileIsNamedForWhatItIs) {
  StartSession();
  std::string working = TestDocument().WorkingFilePath;
  // Opening a pipe for reading normally blocks until somebody opens it for writing. Nobody does
  // here, so a program that opened the name without looking at its type would hang.
  ASSERT_EQ(mkfifo((home / "pipe.wav").c_str(), 0600), 0);
  std::filesystem::create_directory(home / "takes");
  WriteFileBytes(home / "secret.wav", PcmWav(1, 11025, 8, Bytes(100, 0x80)));
  // The mode is taken away only after the content is written, as the write would otherwise fail
  // for a normal user.
  chmod((home / "secret.wav").c_str(), 0);
  struct Case {
    std::string name, told;
    bool asRoot;  // root reads any file: the case needs a normal user
  } cases[] = {
      {home / "pipe.wav", "Not a regular file (a link, pipe or device)", true},
      {home / "takes", " " + home / "takes is a directory, not a sound file. ", true},
      {home / "takes/", " " + home / "takes/ is a directory, not a sound file. ", true},
      {home / "secret.wav", " Cannot read " + home / "secret.wav: Permission denied ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Root may read a file of mode 0, so the expected "Permission denied" would never come up.
    if (!c.asRoot && geteuid() == 0) continue;
    TestDocument().DisplayName = c.name;
    bool told = false, cannotFind = false;
    // Both texts are looked for while the box is open: the right message must be there, and the
    // general "Cannot find" must not.
    LookWhenKeysRunOut([&] {
      told = OnScreen(c.told);
      cannotFind = OnScreen("Cannot find");
    }, kKeyEnter);
    ShowSplashAndOpenFile(TestDocument().DisplayName);
    EXPECT_TRUE(told);
    EXPECT_FALSE(cannotFind);
    // Each refusal leaves the session as it was, with no name and the same working file, so the
    // next case starts from the same state.
    EXPECT_EQ(TestDocument().DisplayName, "");
    EXPECT_EQ(TestDocument().WorkingFilePath, working);
  }
}

TEST_F(StartupTest, CommandLineFileBecomesTheWorkingFile) {
  // Two channels of 16 bits make 4 bytes a frame, so 4000 bytes are 1000 samples. At 22050 Hz they
  // last 0.045 seconds, shown as 0.05, and with the 44-byte header the file has 4044 bytes; the
  // checks at the end use these numbers.
  WriteFileBytes(home / "take.wav", PcmWav(2, 22050, 16, Bytes(4000, 0x80)));
  StartSession();
  ChangeDirectory(dir.path());
  // A relative name that leaves the current directory shows that the name is made absolute. The
  // last "/" of home's path is cut off first because NamePart returns what follows the last one,
  // which would be nothing. The name works because dir and home lie in the same parent directory.
  TestDocument().DisplayName = "../" + NamePart(home.path().substr(0, home.path().size() - 1)) + "/take.wav";
  ShowSplashAndOpenFile(TestDocument().DisplayName);
  EXPECT_EQ(TestDocument().DisplayName, home / "take.wav");
  EXPECT_EQ(TestDocument().WorkingFilePath, home / "take.wav");
  // The user's file is opened in place, not copied, and this flag is what keeps the program from
  // deleting it later as a temporary file.
  EXPECT_EQ(TestDocument().KeepWorkingFile, 1);
  EXPECT_EQ(TestDocument().Modified, 0);
  // The work directory and the process's current directory both move to where the file is, away
  // from dir, which was current before the call.
  EXPECT_EQ(Session.WorkDir, home.path());
  EXPECT_EQ(CurrentDirectory(), home.path());
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 22050u);
  EXPECT_EQ(TestDocument().FileInfo.sampleCount, 1000);
  BuildMainScreen();
  PaintMainScreen();
  EXPECT_TRUE(OnScreen(" Korvane Sonitrek - take.wav"));
  EXPECT_TRUE(OnScreen(" Duration: 0.05  sec    # Samples: 1000    File Size: 4044 "));
}

TEST_F(StartupTest, MultiChunkCommandLineFileAsksBeforeLoading) {
  // The file has a type 1 block of 100 samples, a type 2 block that continues the sound with 100
  // more, and the terminator byte 0. Two sound blocks are what makes it a multi-chunk file.
  Bytes voc = VocFileHeaderBytes();
  AppendVocBlock(voc, 1, Type1Body(165, 0, SoundBytes(100, 0x80)));
  AppendVocBlock(voc, 2, SoundBytes(100, 0x10));
  voc.push_back(0);
  WriteFileBytes(home / "multi.voc", voc);
  StartSession();
  std::string empty = TestDocument().WorkingFilePath;
  struct Case {
    std::vector<int> keys;  // at the choice box
    bool loaded, converted;
  };
  // The order counts: the two refusals come first because they compare with the empty working file
  // of the start, which the loading cases replace. Of the three choices the first converts, the
  // second loads the file as it is and the last opens nothing, as Escape does.
  for (const Case& c : {Case{{kKeyDown, kKeyDown, kKeyEnter}, false, false}, Case{{kKeyEscape}, false, false},
                        Case{{kKeyDown, kKeyEnter}, true, false}, Case{{kKeyEnter}, true, true}}) {
    // Set anew for each case, since a refused file clears the name.
    TestDocument().DisplayName = home / "multi.voc";
    bool asked = false;
    StepWhenKeysRunOut(c.keys, [&](size_t step) {
      if (step == 0) asked = OnScreen("Do you want to convert it");
    });
    ShowSplashAndOpenFile(TestDocument().DisplayName);
    EXPECT_TRUE(asked);
    if (!c.loaded) {
      EXPECT_EQ(TestDocument().DisplayName, "");
      EXPECT_EQ(TestDocument().WorkingFilePath, empty);
      continue;
    }
    EXPECT_EQ(TestDocument().DisplayName, home / "multi.voc");
    // Loaded as it is, the file is still multi-chunk and is itself the working file. Converted,
    // the working file is a single-chunk copy in the temp directory, though the name shown is
    // still the user's.
    EXPECT_EQ(TestDocument().WorkingMultiChunk, c.converted ? 0 : 1);
    EXPECT_EQ(TestDocument().WorkingFilePath == home / "multi.voc", !c.converted);
    EXPECT_EQ(TestDocument().Modified, c.converted ? 1 : 0);  // a converted copy still needs saving
    EXPECT_EQ(DirectoryPart(TestDocument().WorkingFilePath), c.converted ? dir.path() : home.path());
  }
  // Whatever was answered, the user's file keeps its bytes: the conversion writes to a copy.
  EXPECT_EQ(ReadFileBytes(home / "multi.voc"), voc);
}

TEST_F(StartupTest, CommandLineFileThatFailsToConvertLeavesNoNameForSave) {
  // Not a VOC block structure at all: the conversion the user asks for fails.
  Bytes junk(300, 0x41);
  WriteFileBytes(home / "take.wav", junk);
  StartSession();
  std::string empty = TestDocument().WorkingFilePath;
  TestDocument().DisplayName = home / "take.wav";
  // The first Enter takes the highlighted choice, the conversion; the second is there to close the
  // message about its failure.
  StepWhenKeysRunOut({kKeyEnter, kKeyEnter}, [](size_t) {});
  ShowSplashAndOpenFile(TestDocument().DisplayName);
  // With the name left in place, a later Save could write the empty working file over the user's
  // file.
  EXPECT_EQ(TestDocument().DisplayName, "");
  EXPECT_EQ(TestDocument().WorkingFilePath, empty);
  EXPECT_EQ(ReadFileBytes(home / "take.wav"), junk);
}

class ShutdownTest : public StartupTest {
 protected:
  // The session is put together by hand without StartSession, so that each test knows exactly
  // which files exist: a working file, an undo file and a clipboard in dir, besides the
  // configuration.
  void SetUp() override {
    StartupTest::SetUp();
    // Made directly and not through CreateTempFile, so making them does not mark the directory for
    // this run. What removes them at shutdown is their being named in the document, not the
    // clean-up by run prefix.
    working = CreateUniqueFile(dir.path());
    undo = CreateUniqueFile(dir.path());
    WriteFileBytes(dir / "~STKCLIP.TMP", Bytes(50, 0));
    TestDocument().WorkingFilePath = working;
    TestDocument().UndoFilePath = undo;
    Session.ClipboardPath = dir / "~STKCLIP.TMP";
    // The current and the default format differ in rate and bits, so the bytes written to the
    // configuration show which of the two was saved.
    Session.CurrentFormat.sampleRate = 44100;  // the working file's format
    Session.CurrentFormat.bitsPerSample = 16;
    Session.DefaultFormat.fileKind = FileKindVoc;  // the format for new files
    Session.DefaultFormat.sampleRate = 22050;
    Session.DefaultFormat.bitsPerSample = 8;
    Session.DefaultFormat.stereo = 1;
    // The shutdown is expected to go back to the start directory, which can only be seen when the
    // process is somewhere else before it.
    ChangeDirectory(home.path());
  }
  std::string working, undo;
};

// After a normal exit the configuration is the only file left: the working file, the undo file and
// the clipboard all belong to the program here.
TEST_F(ShutdownTest, NormalExitWritesTheConfigurationWithTheFormatForNewFilesAndCleansUp) {
  Shutdown(0);
  EXPECT_FALSE(KitDisplayOpen());
  EXPECT_EQ(CurrentDirectory(), dir.path());
  Bytes config = ReadFileBytes(dir / "dstk.cfg");
  ASSERT_EQ(config.size(), 317u);
  // Rate 22050 is 0x5622, stored low byte first as 22 56 00 00; then come bits 8, stereo 1 and
  // kind 0, two bytes each.
  EXPECT_EQ(Bytes(config.begin() + 299, config.begin() + 309),
            (Bytes{0x22, 0x56, 0, 0, 8, 0, 1, 0, 0, 0}));  // 22050, 8 bits, stereo, VOC
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"dstk.cfg"});
}

TEST_F(ShutdownTest, UsersOwnFilesAreNeverDeleted) {
  // The two flags mark the files as the user's. The clipboard has no such flag and is deleted as
  // in any normal exit.
  TestDocument().KeepWorkingFile = 1;
  TestDocument().KeepUndoFile = 1;
  Shutdown(0);
  EXPECT_EQ(dir.Names().size(), 3u);  // the configuration, the working file and the undo file
  EXPECT_TRUE(std::filesystem::exists(working));
  EXPECT_TRUE(std::filesystem::exists(undo));
  EXPECT_FALSE(std::filesystem::exists(dir / "~STKCLIP.TMP"));
}

TEST_F(ShutdownTest, FatalShutdownWritesAndDeletesNothing) {
  // Removed first, because a configuration left by SetUp would hide whether the shutdown wrote
  // one.
  std::filesystem::remove(dir / "dstk.cfg");
  Shutdown(-1);
  EXPECT_FALSE(KitDisplayOpen());
  EXPECT_EQ(CurrentDirectory(), dir.path());
  EXPECT_EQ(dir.Names().size(), 3u);  // working, undo and clipboard files; no configuration
  EXPECT_FALSE(std::filesystem::exists(dir / "dstk.cfg"));
}

// A signal that would end the process (a second hang-up, a termination) arriving while the
// shutdown writes the configuration waits until the shutdown is done: the configuration is the
// whole new image and the run's files are gone; only then does the signal end the process.
int gSignalAtWrite = 0;
// Called by the file layer before its calls. The signal number is cleared before raise, so only
// the first write raises it and a write made while the signal is handled does not raise it again.
// Returning false means no failure is injected and the write goes on.
bool RaiseAtFirstWrite(FileCallKind kind) {
  if (kind == FileCallKind::Write && gSignalAtWrite != 0) {
    int sig = gSignalAtWrite;
    gSignalAtWrite = 0;
    raise(sig);
  }
  return false;
}

TEST_F(ShutdownTest, AnEndSignalDuringTheShutdownWaitsUntilItIsDone) {
  // In the "threadsafe" style the child would start the test program again and run SetUp in a
  // directory of its own, and the parent would then check files that the child never touched.
  GTEST_FLAG_SET(death_test_style, "fast");  // the child works on this test's directory
  struct Case {
    const char* name;
    bool userGone;
    int sig;
  } cases[] = {{"File > Exit, then a hang-up", false, SIGHUP},
               {"a hang-up, then another", true, SIGHUP},
               {"a hang-up, then a termination", true, SIGTERM}};
  // Each case makes its own files below, and these two would otherwise be left in dir and spoil
  // the check that only the configuration remains.
  FileDelete(working);
  FileDelete(undo);
  // This image differs from the one a shutdown writes, which holds the 22050 Hz VOC format, so an
  // unchanged file can be told from a new one.
  Bytes before = ConfigImage(0, 1, dir.path(), FileKindWav, 11025, 8, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDocument().WorkingFilePath = CreateUniqueFile(dir.path());
    TestDocument().UndoFilePath = CreateUniqueFile(dir.path());
    WriteFileBytes(dir / "~STKCLIP.TMP", Bytes(50, 0));
    WriteFileBytes(dir / "dstk.cfg", before);
    // The block runs in a forked child, so the seam and the pending signal number are set there
    // only and the parent's stay as they are. Reaching _exit(0) would fail the check: the child
    // has to die of the signal, and the files read afterwards show that it did so only when the
    // shutdown was complete.
    EXPECT_EXIT(
        {
          gSignalAtWrite = c.sig;
          FileFailureSeam = RaiseAtFirstWrite;
          if (c.userGone) ShutdownForGoneUser();
          else Shutdown(0);
          _exit(0);
        },
        testing::KilledBySignal(c.sig), "");
    // The parent reads this after the child is dead. A signal let through at the first write would
    // have left the old image, a part of the new one, or the temporary files.
    Bytes config = ReadFileBytes(dir / "dstk.cfg");
    ASSERT_EQ(config.size(), 317u);
    EXPECT_NE(config, before);
    EXPECT_EQ(Bytes(config.begin() + 299, config.begin() + 309),
              (Bytes{0x22, 0x56, 0, 0, 8, 0, 1, 0, 0, 0}));  // 22050, 8 bits, stereo, VOC
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"dstk.cfg"});
  }
}

// The user gone (hang-up, termination): no question; the configuration is written, the undo
// and clipboard files go, and the working file stays only when it has unsaved changes, with the
// run file that tells the next start about it.
TEST_F(ShutdownTest, AGoneUserLeavesOnlyTheUnsavedWorkingFile) {
  for (int16_t modified : {1, 0}) {
    SCOPED_TRACE(modified ? "unsaved changes" : "no changes");
    std::filesystem::remove(dir / "dstk.cfg");
    // CreateTempFile works in Session.TempDir and marks it with a run file. Without that run file,
    // the next start could not find the work left behind.
    Session.TempDir = dir.path();
    TestDocument().WorkingFilePath = CreateTempFile();
    TestDocument().UndoFilePath = CreateTempFile();
    // 5513 samples at 11025 Hz are just over half a second. The measurement adds 55 (the rate
    // divided by 200) and cuts off: 5568 x 100 / 11025 gives 50 hundredths.
    WriteFileBytes(TestDocument().WorkingFilePath, PcmWav(1, 11025, 8, Bytes(5513, 0x80)));
    WriteFileBytes(dir / "~STKCLIP.TMP", Bytes(50, 0));
    TestDocument().KeepWorkingFile = TestDocument().KeepUndoFile = 0;
    TestDocument().Modified = modified;
    ShutdownForGoneUser();
    EXPECT_FALSE(KitDisplayOpen());
    EXPECT_EQ(SizeOf(dir / "dstk.cfg"), 317);
    EXPECT_FALSE(std::filesystem::exists(TestDocument().UndoFilePath));
    EXPECT_FALSE(std::filesystem::exists(dir / "~STKCLIP.TMP"));
    // Playing the next start within the same process works only because EndRun has cleared the run
    // id and closed the run file. CleanDeadRuns skips a run file with the current id and one whose
    // lock is still held.
    std::vector<LeftWork> left = CleanDeadRuns(dir.path());
    if (modified) {
      ASSERT_EQ(left.size(), 1u);
      EXPECT_EQ(left[0].path, TestDocument().WorkingFilePath);
      EXPECT_EQ(left[0].seconds * 100 + left[0].hundredths, 50u);
      // Removes the working file and its run file, so that neither is in the listing below nor
      // offered in the next pass.
      DiscardLeftWork(left[0]);
    } else {
      EXPECT_TRUE(left.empty());
    }
    // The two files made by SetUp are no longer named in the document, so the shutdown leaves them
    // alone. They are sorted because their random names may come in either order, while the
    // listing is compared as a sorted one.
    std::vector<std::string> others = {"dstk.cfg", NamePart(working), NamePart(undo)};  // no files of this run
    std::sort(others.begin(), others.end());
    EXPECT_EQ(dir.Names(), others);
  }
}

// The user gone while the transport runs: the recording or playback is stopped the way Stop
// stops it, through the driver, and the transport stands still; the unsaved work stays.
TEST_F(ShutdownTest, AGoneUserStopsTheRunningTransport) {
  for (uint8_t state : {TransportRecording, TransportPlaying}) {
    SCOPED_TRACE(state == TransportRecording ? "recording" : "playing");
    // A new driver for each pass, so that its list of calls holds only what this shutdown did.
    FakeDriver driver;
    Session.DriverPresent = 1;
    Session.TempDir = dir.path();
    TestDocument().WorkingFilePath = CreateTempFile();
    TestDocument().UndoFilePath = CreateTempFile();
    WriteFileBytes(TestDocument().WorkingFilePath, PcmWav(1, 11025, 8, Bytes(5513, 0x80)));
    TestDocument().KeepWorkingFile = TestDocument().KeepUndoFile = 0;
    // Unsaved changes are what makes the working file stay; without them it would go with the undo
    // file and nothing would be left to find below.
    TestDocument().Modified = 1;
    Session.TransportState = state;
    ShutdownForGoneUser();
    // Exactly one call, whether the transport was recording or playing.
    EXPECT_EQ(driver.Ops(), std::vector<std::string>{"stop"});
    EXPECT_EQ(Session.TransportState, TransportStopped);
    EXPECT_FALSE(KitDisplayOpen());
    std::vector<LeftWork> left = CleanDeadRuns(dir.path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].path, TestDocument().WorkingFilePath);
    DiscardLeftWork(left[0]);
    // The shutdown closed the display, and the next pass needs it open again.
    KitOpenHeadless();
  }
}

// Work a dead run left is offered after the splash: "yes" makes it the working file, unsaved and
// without a name; "no" deletes it; "later" and Escape keep it for the next start.
TEST_F(StartupTest, UnsavedWorkOfADeadRunIsOfferedAfterTheSplash) {
  struct Case { const char* name; std::vector<int> keys; bool opened, kept; } cases[] = {
      {"yes", {kKeyEnter}, true, false},
      {"no", {kKeyDown, kKeyEnter}, false, false},
      {"later", {kKeyDown, kKeyDown, kKeyEnter}, false, true},
      {"Escape", {kKeyEscape}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The name follows the pattern of the program: "stk", an id of six characters, a dash and the
    // rest. The run file must carry the same id, since the work is only kept when its name starts
    // with the prefix of that run.
    std::string left = dir / "stkDEADRN-work01";
    std::string runFile = dir / ".stkDEADRN.run";
    // The closing "end" line is needed, as a text without it is read as saying nothing and the
    // work would be deleted. There is no "started" line, so the run file's modification time takes
    // its place.
    std::string text = "sonitrek run 1\nworking stkDEADRN-work01\nmodified 1\nend\n";
    // No process holds a lock on this file, and that alone makes the run count as dead.
    WriteFileBytes(runFile, Bytes(text.begin(), text.end()));
    // 5512 samples at 11025 Hz come to 5567 x 100 / 11025 with the rounding, cut off to 50, which
    // is the 0.50 sec in the offer.
    WriteFileBytes(left, PcmWav(1, 11025, 8, Bytes(5512, 0x80)));
    StartSession();
    std::string empty = TestDocument().WorkingFilePath;
    bool offered = false;
    std::vector<int> keys = c.keys;
    StepWhenKeysRunOut(keys, [&](size_t step) {
      // Step 0 is the first wait for a key, before any answer is given, so the offer has to be on
      // the screen by then.
      if (step == 0) {
        offered = OnScreen("Unsaved work from an earlier run was found (0.50 sec).") &&
                  OnScreen("Do you want to open it?") && OnScreen(" yes (open it)          ") &&
                  OnScreen(" no (delete it)         ") && OnScreen(" later (keep it)        ");
      }
    });
    TestDocument().DisplayName = "";
    ShowSplashAndOpenFile(TestDocument().DisplayName);
    EXPECT_TRUE(offered);
    if (c.opened) {
      // Adopted work is renamed to a name of this run; its old name would still carry the dead
      // run's id. The next check, a search that may match only at position 0, tests the new
      // prefix.
      EXPECT_NE(TestDocument().WorkingFilePath, left);
      EXPECT_EQ(NamePart(TestDocument().WorkingFilePath).rfind(RunFilePrefix(dir.path()), 0), 0u);
      // The lengths in the header already match the samples, so adopting the file changes its name
      // and not one byte of its content.
      EXPECT_EQ(ReadFileBytes(TestDocument().WorkingFilePath), PcmWav(1, 11025, 8, Bytes(5512, 0x80)));
      EXPECT_EQ(TestDocument().Modified, 1);
      EXPECT_EQ(TestDocument().KeepWorkingFile, 0);
      EXPECT_EQ(TestDocument().DisplayName, "");
      EXPECT_EQ(TestDocument().FileInfo.sampleCount, 5512);
      // The empty file of the start is not thrown away but becomes the undo file, so opening the
      // work can be undone.
      EXPECT_EQ(TestDocument().UndoFilePath, empty);
    } else {
      EXPECT_EQ(TestDocument().WorkingFilePath, empty);
    }
    EXPECT_EQ(std::filesystem::exists(left), c.kept);
    EXPECT_EQ(std::filesystem::exists(runFile), c.kept);
    // Only the cases that keep the work still have these files; remove does not mind a missing
    // one.
    std::filesystem::remove(left);
    std::filesystem::remove(runFile);
    TestDocument().WorkingHeader.reset();
    // The reset also clears the paths that the fixture had set, so they are given again before the
    // next case calls StartSession.
    ResetSessionState();
    Session.StartDir = Session.TempDir = Session.WorkDir = dir.path();
    Session.ConfigPath = dir / "dstk.cfg";
    SetFormat(FileKindWav, 11025, 8, 0);
  }
}

// With a file named on the command line, the offer comes first, while the new empty file is
// still the working file. Work brought back is shown first, on its own main screen under its
// own name, and the named file waits: one question names both, with "no" highlighted; "no"
// and Escape keep the work and leave the file unopened, "yes" opens the file (the work stays
// behind it as the undo file). Work not brought back asks nothing and the file opens.
TEST_F(StartupTest, RecoveredWorkIsShownBeforeTheNamedFileAndOneQuestionNamesBoth) {
  // The second key list entry answers the question about the named file, where "no" is
  // highlighted: Enter alone refuses, and Up must come first to reach "yes". The last two cases
  // bring no work back and so never see that question.
  struct Case { const char* name; std::vector<int> keys; bool asked, namedOpened; } cases[] = {
      {"yes, then Enter on the highlighted no", {kKeyEnter, kKeyEnter}, true, false},
      {"yes, then Escape", {kKeyEnter, kKeyEscape}, true, false},
      {"yes, then yes", {kKeyEnter, kKeyUp, kKeyEnter}, true, true},
      {"no", {kKeyDown, kKeyEnter}, false, true},
      {"later", {kKeyDown, kKeyDown, kKeyEnter}, false, true},
  };
  const std::string question = "Recovered work (0.50 sec) is open. Open take.wav instead and discard it?";
  WriteFileBytes(home / "take.wav", PcmWav(1, 11025, 8, Bytes(1000, 0x80)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "sonitrek run 1\nworking stkDEADRN-work01\nmodified 1\nend\n";
    WriteFileBytes(dir / ".stkDEADRN.run", Bytes(text.begin(), text.end()));
    WriteFileBytes(dir / "stkDEADRN-work01", PcmWav(1, 11025, 8, Bytes(5512, 0x80)));
    StartSession();
    std::string empty = TestDocument().WorkingFilePath;
    bool offeredFirst = false, askedOverTheWork = false, askedAtAll = false, savePrompted = false;
    StepWhenKeysRunOut(c.keys, [&](size_t step) {
      // Collected over all steps, so that a question coming too early, too late or in a case that
      // should have none is noticed as well.
      askedAtAll |= OnScreen(question);
      savePrompted |= OnScreen("Save changes?");
      if (step == 0) {
        offeredFirst = OnScreen("Unsaved work from an earlier run was found (0.50 sec).") &&
                       TestDocument().WorkingFilePath == empty && TestDocument().FileInfo.sampleCount == 0;
      }
      // By the second wait the recovered work must be fully open, with its own title and 5512
      // samples, so that the user sees what the question offers to discard.
      if (step == 1) {
        askedOverTheWork = OnScreen(question) && OnScreen(" Korvane Sonitrek - recovered work (0.50 sec)") &&
                           OnScreen("0.50") && TestDocument().FileInfo.sampleCount == 5512;
      }
    });
    TestDocument().DisplayName = home / "take.wav";
    ShowSplashAndOpenFile(TestDocument().DisplayName);
    // The main screen is built and painted before OfferWaitingFile, because the question has to
    // appear over it.
    BuildMainScreen();
    PaintMainScreen();
    // Taken before OfferWaitingFile, which may replace the working file. It names the recovered
    // work only in the cases that ask; in the others the named file is already open.
    std::string recovered = TestDocument().WorkingFilePath;
    // True only when this call opened the file. In the "no" and "later" cases it was opened by
    // ShowSplashAndOpenFile, and nothing is waiting any more.
    EXPECT_EQ(OfferWaitingFile(), c.namedOpened && c.asked);
    EXPECT_TRUE(offeredFirst);
    EXPECT_EQ(askedOverTheWork, c.asked);
    EXPECT_EQ(askedAtAll, c.asked);
    // The one question already covers the loss of the recovered work, so the usual prompt for
    // unsaved changes must not follow it, although Modified is 1.
    EXPECT_FALSE(savePrompted);
    if (c.namedOpened) {
      EXPECT_EQ(TestDocument().WorkingFilePath, home / "take.wav");
      EXPECT_EQ(TestDocument().FileInfo.sampleCount, 1000);
      EXPECT_EQ(TestDocument().Modified, 0);
    } else {
      EXPECT_NE(TestDocument().WorkingFilePath, home / "take.wav");
      EXPECT_EQ(TestDocument().FileInfo.sampleCount, 5512);
      EXPECT_EQ(TestDocument().Modified, 1);
      EXPECT_EQ(TestDocument().DisplayName, "");
    }
    if (c.asked) {
      // The recovered frames are on disk whatever the answer: the working file, or the undo file.
      EXPECT_EQ(ReadFileBytes(recovered), PcmWav(1, 11025, 8, Bytes(5512, 0x80)));
      EXPECT_EQ(c.namedOpened ? TestDocument().UndoFilePath : TestDocument().WorkingFilePath, recovered);
    }
    CloseMainScreen();
    for (const char* name : {".stkDEADRN.run", "stkDEADRN-work01"}) std::filesystem::remove(dir / name);
    TestDocument().WorkingHeader.reset();
    ResetSessionState();
    Session.StartDir = Session.TempDir = Session.WorkDir = dir.path();
    Session.ConfigPath = dir / "dstk.cfg";
    SetFormat(FileKindWav, 11025, 8, 0);
    // Opening the named file moved the current directory to home, and the next case has to start
    // from dir.
    ChangeDirectory(dir.path());
  }
}

class DispatchTest : public StartupTest {
 protected:
  // Commands act on a started session and draw on the main screen, so both are set up before any
  // code is dispatched. StartSession leaves Modified at 0, so a test that wants the save question
  // sets it to 1.
  void SetUp() override {
    StartupTest::SetUp();
    StartSession();
    BuildMainScreen();
    PaintMainScreen();
  }
};

TEST_F(DispatchTest, CodesWithoutACommandOnlyRedraw) {
  for (int16_t code : {29, 0, 31, -1, 3, 8, 9, 10, 11, 24}) EXPECT_EQ(DispatchCommand(code), Redraw::Light) << code;
  // The contrast to the list above: code 4 does ask for a full redraw, so Light is not simply the
  // answer to everything.
  EXPECT_EQ(DispatchCommand(4), Redraw::Full);
  EXPECT_EQ(KitHeadlessKeysLeft(), 0);
}

TEST_F(DispatchTest, UndoAndPasteWithNothingToDoSaySo) {
  struct Case {
    int16_t code;
    const char* text;
  };
  for (Case c : {Case{12, " Nothing to undo. "}, Case{15, " Nothing to paste. "}, Case{16, " Nothing to paste. "}}) {
    // Cleared in each pass, so that the command finds nothing to work on whatever the one before
    // it did.
    TestDocument().UndoAvailable = 0;
    Session.PasteAvailable = 0;
    std::string working = TestDocument().WorkingFilePath;
    bool shown = false;
    LookWhenKeysRunOut([&] { shown = OnScreen(c.text); }, kKeyEnter);
    EXPECT_EQ(DispatchCommand(c.code), Redraw::Full);
    EXPECT_TRUE(shown) << c.code;
    EXPECT_EQ(TestDocument().WorkingFilePath, working);
  }
}

TEST_F(DispatchTest, OptionsTogglesFlipTheirFlags) {
  // The flags start with opposite values, so one has to go up and the other down; commands that
  // only set or only cleared a flag would fail.
  Session.Audition = 0;
  Session.AutoRewind = 1;
  EXPECT_EQ(DispatchCommand(6), Redraw::Full);
  EXPECT_EQ(DispatchCommand(7), Redraw::Full);
  EXPECT_EQ(Session.Audition, 1);
  EXPECT_EQ(Session.AutoRewind, 0);
}

TEST_F(DispatchTest, ExitAndNewAnsweredWithEscapeDoNothing) {
  std::filesystem::remove(dir / "dstk.cfg");  // read at start-up; an exit would write it again
  // Code 5 is Exit and code 25 is New. With Modified at 1 both ask about saving first, and Escape
  // there has to cancel the whole command: the display stays open and the changes stay unsaved.
  for (int16_t code : {5, 25}) {
    TestDocument().Modified = 1;
    std::string working = TestDocument().WorkingFilePath;
    KitHeadlessPushKey(kKeyEscape);  // at "Save changes?"
    EXPECT_EQ(DispatchCommand(code), Redraw::None);
    EXPECT_TRUE(KitDisplayOpen());
    EXPECT_EQ(TestDocument().WorkingFilePath, working);
    EXPECT_EQ(TestDocument().Modified, 1);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "dstk.cfg"));
}

TEST_F(DispatchTest, NewAnsweredNoDiscardsTheChanges) {
  TestDocument().Modified = 1;
  TestDocument().DisplayName = home / "song.wav";
  std::string working = TestDocument().WorkingFilePath;
  // "yes" is highlighted first, so one Down reaches "no".
  KitHeadlessPushKeys({kKeyDown, kKeyEnter});  // "no"
  EXPECT_EQ(DispatchCommand(25), Redraw::Full);
  // New makes another file instead of emptying the old one: the path differs, and the 44 bytes are
  // again a bare WAV header.
  EXPECT_NE(TestDocument().WorkingFilePath, working);
  EXPECT_EQ(SizeOf(TestDocument().WorkingFilePath), 44);
  EXPECT_EQ(TestDocument().Modified, 0);
  EXPECT_EQ(TestDocument().DisplayName, "");
}

TEST_F(DispatchTest, ExitShutsDownAndLeavesNoTemporaryFile) {
  // Nothing has been changed since the start, so no question comes and no key has to be queued.
  EXPECT_EQ(DispatchCommand(5), Redraw::Exit);
  EXPECT_FALSE(KitDisplayOpen());
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"dstk.cfg"});
  EXPECT_EQ(SizeOf(dir / "dstk.cfg"), 317);
}

TEST_F(DispatchTest, EachPassStopsTheTransportAndRewindsWithAutoRewind) {
  // The file gets 2000 samples, so that the play position 500 used below lies inside the sound.
  WriteFileBytes(TestDocument().WorkingFilePath, PcmWav(1, 11025, 8, Bytes(2000, 0x80)));
  for (uint8_t autoRewind : {1, 0}) {
    Session.AutoRewind = autoRewind;
    Session.TransportState = TransportPlaying;
    Session.PlayPosition = 500;
    // The pass waits for a key after it has stopped the transport. Escape ends that wait without
    // choosing a command, so what is checked is the work of the pass itself, and the loop goes on.
    KitHeadlessPushKey(kKeyEscape);  // no command
    EXPECT_TRUE(MainLoopPass());
    EXPECT_EQ(Session.TransportState, TransportStopped);
    EXPECT_EQ(Session.PlayPosition, autoRewind ? 0 : 500);
  }
}

TEST_F(DispatchTest, FileExitEndsTheLoop) {
  // Alt+F opens the File menu and "x" picks Exit. MainLoopPass then returns false, which ends the
  // loop, after the configuration has been written.
  KitHeadlessPushKeys({kKeyAltF, KitCharKey('x')});
  EXPECT_FALSE(MainLoopPass());
  EXPECT_EQ(SizeOf(dir / "dstk.cfg"), 317);
}

// What each command line asks for: the options in their short and long forms (and the long
// ones shortened as far as they stay unambiguous), "--" before a name that starts with "-",
// and the usage errors, each named in one line.
TEST(CommandLineTest, EachCommandLineIsReadAsUsersExpect) {
  using Action = CommandLine::Action;
  // Some rows are less obvious. After a first "--" everything is a name, so in "-- -- x.wav" the
  // second "--" is a file name and x.wav one too many. In "-hx" the unknown x wins over the valid
  // h, and an empty argument is an error, not the same as no argument.
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::string file;   // Run
    std::string named;  // UsageError: a part of the message
  } cases[] = {
      {{}, Action::Run, "", ""},
      {{"take.wav"}, Action::Run, "take.wav", ""},
      {{"-h"}, Action::Help, "", ""},
      {{"--help"}, Action::Help, "", ""},
      {{"--he"}, Action::Help, "", ""},
      {{"-V"}, Action::Version, "", ""},
      {{"--version"}, Action::Version, "", ""},
      {{"take.wav", "--help"}, Action::Help, "", ""},
      {{"-hV"}, Action::Help, "", ""},
      {{"--", "-h"}, Action::Run, "-h", ""},
      {{"--", "--", "x.wav"}, Action::UsageError, "", "more than one sound file"},
      {{"--bogus"}, Action::UsageError, "", "unknown option '--bogus'"},
      {{"-x"}, Action::UsageError, "", "unknown option '-x'"},
      {{"-hx"}, Action::UsageError, "", "unknown option '-x'"},
      {{"--help=yes"}, Action::UsageError, "", "unknown option '--help=yes'"},
      {{"a.wav", "--bogus"}, Action::UsageError, "", "unknown option '--bogus'"},
      {{"a.wav", "b.wav"}, Action::UsageError, "", "more than one sound file given ('a.wav', 'b.wav', ...)"},
      {{""}, Action::UsageError, "", "an empty sound file name"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"sonitrek"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::string shown;
    // The brackets make an empty argument visible in the trace.
    for (const std::string& w : words) shown += "[" + w + "]";
    SCOPED_TRACE(shown);
    // The pointers lead into the strings of words, so words must not change from here on. The null
    // pointer at the end is what C promises for argv[argc], and it is not counted in the argument
    // count passed below.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    CommandLine line = ReadCommandLine(int(words.size()), argv.data());
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.soundFile, c.file);
    if (c.action == Action::UsageError) {
      EXPECT_NE(line.error.find(c.named), std::string::npos) << line.error;
      EXPECT_TRUE(line.error.starts_with("sonitrek: ")) << line.error;
      EXPECT_NE(line.error.find("usage: sonitrek [-h] [-V] [--] [SOUND-FILE]"), std::string::npos);
      // The complaint and the usage share one line, without a line break even at the end.
      EXPECT_EQ(line.error.find('\n'), std::string::npos);
    } else {
      EXPECT_EQ(line.error, "");
    }
  }
}

// The answers of --help and --version, and a write that cannot reach its file.
TEST(CommandLineTest, HelpNamesWhatOpensAndWhatIsSavedAndAFailedWriteIsSeen) {
  std::string help = HelpText();
  for (const char* part : {"Usage: sonitrek [OPTION]... [SOUND-FILE]", "-h, --help", "-V, --version", "--  ",
                           "WAV and VOC", "FLAC", "converted copy", "saved as WAV or VOC", "man sonitrek"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  // Goes from one line break to the next. With start at the first character of a line and end at
  // its break, end - start is the length in bytes without the break.
  for (size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
  }
  EXPECT_EQ(VersionText(), std::string("Sonitrek ") + SONITREK_VERSION + "\n");
  // On Linux every write to /dev/full fails with "no space left". The C library may hold a short
  // text in its buffer, where the failure shows only on flushing, so WriteAll must not report
  // success before the text has really gone out.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  // Cleared, so that the value checked below can only come from WriteAll.
  errno = 0;
  EXPECT_FALSE(WriteAll(full, help));
  EXPECT_EQ(errno, ENOSPC);
  std::fclose(full);
  ScopedTempDir dir;
  std::FILE* file = std::fopen((dir / "help.txt").c_str(), "w");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(WriteAll(file, help));
  std::fclose(file);
  // Compared only after fclose, when the whole text has surely reached the file.
  EXPECT_EQ(ReadFileBytes(dir / "help.txt"), Bytes(help.begin(), help.end()));
}

}  // namespace
