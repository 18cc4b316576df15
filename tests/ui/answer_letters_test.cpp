// Every question the program asks, run through the command that asks it on the headless kit
// and answered by the first letter of each of its choices.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "edit/open_sound_file.h"
#include "platform/files.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_headless.h"
#include "platform/layouts/sound_header.h"
#include "session/session_state.h"
#include "soundfile/seen_files.h"
#include "soundfile/temp_files.h"
#include "support/edit_fixture.h"
#include "support/headless_kit.h"
#include "support/key_steps.h"
#include "support/test_document.h"
#include "support/test_files.h"
#include "support/voc_fixtures.h"
#include "ui/clipboard_info.h"
#include "ui/file_commands.h"
#include "ui/main_screen.h"
#include "ui/save.h"
#include "ui/setup_dialog.h"
#include "ui/unsaved_work.h"

namespace {

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

std::string YesNo(bool value) { return value ? "yes" : "no"; }

// One question of the program, as a command asks it.
struct Question {
  const char* name;
  std::string shows;  // a text of the box, on the screen while the box is up
  std::string letters;  // the answer letter of each choice, in the box's order
  std::vector<int> before;  // the keys that bring the box up once the command runs
  // Sets up what the command needs beyond the common session (dir: its directory).
  std::function<void(const std::string& dir)> prepare;
  // Runs the command; returns what the answer left behind, in words.
  std::function<std::string(const std::string& dir)> ask;
  int highlighted = 0;  // the choice highlighted when the box comes up
};

std::vector<Question> ProgramQuestions() {
  auto nothing = [](const std::string&) {};
  std::vector<Question> questions;

  questions.push_back({"save changes", "Save changes?", "yn", {},
                       [](const std::string& dir) { TestDocument().DisplayName = dir + "saved.wav"; },
                       [](const std::string& dir) {
                         int result = SaveChangesPrompt();
                         return "result " + std::to_string(result) + ", saved.wav written " +
                                YesNo(Exists(dir + "saved.wav")) + ", modified " +
                                std::to_string(TestDocument().Modified);
                       }});

  questions.push_back({"overwrite", "Overwrite existing file?", "yn", {kKeyEnter},
                       [](const std::string& dir) {
                         WriteFileBytes(dir + "old.wav", {'o', 'l', 'd'});
                         TestDocument().DisplayName = dir + "old.wav";
                       },
                       [](const std::string& dir) {
                         SaveAsAction(3);
                         bool replaced = ReadFileBytes(dir + "old.wav") == ReadFileBytes(dir + "take.wav");
                         return "old.wav replaced " + YesNo(replaced) + ", cancelled " +
                                std::to_string(Session.SaveCancelled);
                       }});

  questions.push_back({"changed by another program", "was changed by another program", "yn", {},
                       [](const std::string& dir) {
                         WriteFileBytes(dir + "theirs.wav", {'o', 'l', 'd'});
                         NoteFileSeen(dir + "theirs.wav");
                         WriteFileBytes(dir + "theirs.wav", {'t', 'h', 'e', 'i', 'r', 's'});
                         TestDocument().DisplayName = dir + "theirs.wav";
                       },
                       [](const std::string& dir) {
                         SaveAction(3);
                         bool replaced = ReadFileBytes(dir + "theirs.wav") == ReadFileBytes(dir + "take.wav");
                         return "theirs.wav replaced " + YesNo(replaced);
                       },
                       1});

  questions.push_back({"delete", "Are you sure you want to delete", "yn", {kKeyTab, kKeyEnter},
                       [](const std::string& dir) {
                         std::filesystem::create_directory(dir + "snd");
                         Session.WorkDir = dir + "snd/";
                         WriteFileBytes(dir + "snd/gone.wav", {1, 2, 3});
                         Session.MainScreenUp = 1;
                       },
                       [](const std::string& dir) {
                         DeleteFileCommand();
                         return "gone.wav kept " + YesNo(Exists(dir + "snd/gone.wav"));
                       }});

  questions.push_back({"multi-chunk", "This is a multi-chunk file.", "ync", {}, nothing,
                       [](const std::string&) {
                         int answer = ScreenOpenQuestions().multiChunk(ProbeOneBlock, true);
                         return "answer " + std::to_string(answer);
                       }});

  questions.push_back({"multi-chunk too big for VOC", "too big for a", "yc", {}, nothing,
                       [](const std::string&) {
                         int answer = ScreenOpenQuestions().multiChunk(ProbeMoreBlocks, false);
                         return "answer " + std::to_string(answer);
                       }});

  questions.push_back({"import", "Do you want to convert a copy of it?", "yc", {}, nothing,
                       [](const std::string&) {
                         ImportSource source;
                         source.container = "WAV";
                         SourceStream stream;
                         stream.codec = "24-bit PCM";
                         stream.channels = 2;
                         stream.sampleRate = 48000;
                         source.streams.push_back(stream);
                         ImportChoice choice;
                         return "convert " + YesNo(ScreenOpenQuestions().import(source, choice));
                       }});

  questions.push_back({"unsaved work", "Unsaved work from an earlier run was found", "ynl", {},
                       [](const std::string& dir) {
                         std::string text = "sonitrek run 1\nworking stkDEADRN-work01\nmodified 1\nend\n";
                         WriteFileBytes(dir + ".stkDEADRN.run", Bytes(text.begin(), text.end()));
                         WriteFileBytes(dir + "stkDEADRN-work01", PcmWav(1, 11025, 8, Bytes(5512, 0x80)));
                       },
                       [](const std::string& dir) {
                         bool opened = OfferUnsavedWork();
                         return "opened " + YesNo(opened) + ", left work kept " +
                                YesNo(Exists(dir + "stkDEADRN-work01")) + ", run file kept " +
                                YesNo(Exists(dir + ".stkDEADRN.run"));
                       }});

  questions.push_back({"clipboard info", " Play Clipboard?", "yn", {},
                       [](const std::string& dir) {
                         WriteFileBytes(dir + "~STKCLIP.TMP",
                                        ClipboardFile("DOG.WAV", 0, 100, 0, 1, 11025, 8, 0,
                                                      FileKindWav, Bytes(100, 0x40)));
                         Session.TransportState = TransportPlaying;  // a yes stops it first
                       },
                       [](const std::string&) {
                         ClipboardInfoCommand();
                         return "transport " + std::to_string(Session.TransportState);
                       }});

  questions.push_back({"setup: file format", " file format of the current", "yn",
                       {kKeySpace, kKeyEnter},  // WAV becomes VOC, and the form is left
                       nothing,
                       [](const std::string& dir) {
                         SetupDialog();
                         return "kind " + std::to_string(Session.CurrentFormat.fileKind) +
                                ", still take.wav " + YesNo(TestDocument().WorkingFilePath == dir + "take.wav");
                       }});

  questions.push_back({"setup: sample rate", " sample rate of the current", "yn",
                       std::vector<int>{kKeyTab} + TypedKeys("22050") + std::vector<int>{kKeyEnter},
                       nothing,
                       [](const std::string&) {
                         SetupDialog();
                         return "rate " + std::to_string(Session.CurrentFormat.sampleRate);
                       }});
  return questions;
}

class AnswerLettersTest : public HeadlessKitTest {
 protected:
  void TearDown() override {
    EndRun();
    HeadlessKitTest::TearDown();
  }

  struct Run {
    bool asked = false;   // the box was up when the answer's last key was given
    bool closed = false;  // and was gone at the next key wait, if there was one
    std::string outcome;
  };

  // One run of the question from a fresh session, answered with the keys.
  Run Answer(const Question& q, const std::vector<int>& answer) {
    StartRun();
    const std::string& d = world->path();
    q.prepare(d);
    std::vector<int> keys = q.before + answer;
    KeySteps steps(keys);
    Run run;
    run.outcome = q.ask(d);
    const std::vector<ScreenShot>& shots = steps.shots();
    run.asked = shots.size() >= keys.size() && shots[keys.size() - 1].Shows(q.shows);
    run.closed = shots.size() <= keys.size() || !shots[keys.size()].Shows(q.shows);
    EndRun();
    return run;
  }

  // The common session: a fresh directory as start, temp and work directory, and the user's own
  // take.wav (300 frames, 8-bit mono at 11025 Hz) as the working file, with unsaved changes.
  void StartRun() {
    KitCloseDisplay();
    KitOpenHeadless();
    InstallMainScreenEvents();
    world = std::make_unique<ScopedTempDir>();
    const std::string& d = world->path();
    ResetSessionState();
    Session.StartDir = Session.TempDir = Session.WorkDir = d;
    Session.ConfigPath = d + "dstk.cfg";
    ChangeDirectory(d);
    Bytes wav = PcmWav(1, 11025, 8, Bytes(300, 0x80));
    WriteFileBytes(d + "take.wav", wav);
    TestDocument().WorkingFilePath = TestDocument().DisplayName = d + "take.wav";
    TestDocument().KeepWorkingFile = 1;
    TestDocument().Modified = 1;
    SoundFormat f;
    f.fileKind = FileKindWav;
    f.sampleRate = 11025;
    f.bitsPerSample = 8;
    f.stereo = 0;
    Session.CurrentFormat = Session.DefaultFormat = f;
    TestDocument().WorkingHeader = CreateSoundHeader(FileKindWav, 0, false, 11025, 8, 0);
    TestDocument().FileInfo.fileSize = int64_t(wav.size());
    TestDocument().FileInfo.sampleCount = 300;
  }

  void EndRun() {
    CloseMainScreen();
    KitSetWaitHook({});
    FinishDeletingFiles();
    TestDocument().WorkingHeader.reset();
    ResetSessionState();
    world.reset();
  }

  ScopedCurrentDirectory cwd;
  std::unique_ptr<ScopedTempDir> world;
};

// Each letter, in either case, closes the box at once and does what moving to its choice and
// pressing Enter does. The choices of a box do different things, so that a letter that picked
// another choice would show.
TEST_F(AnswerLettersTest, EveryQuestionIsAnsweredByTheFirstLetterOfEachChoice) {
  for (const Question& q : ProgramQuestions()) {
    SCOPED_TRACE(q.name);
    std::vector<std::string> outcomes;
    for (size_t i = 0; i < q.letters.size(); ++i) {
      std::vector<int> arrows(size_t(q.highlighted), kKeyUp);
      arrows.insert(arrows.end(), i, kKeyDown);
      arrows.push_back(kKeyEnter);
      Run byArrows = Answer(q, arrows);
      ASSERT_TRUE(byArrows.asked) << "the question never came up";
      EXPECT_TRUE(byArrows.closed);
      outcomes.push_back(byArrows.outcome);
      char lower = q.letters[i];
      for (char letter : {lower, char(lower - 'a' + 'A')}) {
        SCOPED_TRACE(std::string("the letter ") + letter);
        Run byLetter = Answer(q, {KitCharKey(char32_t(letter))});
        EXPECT_TRUE(byLetter.asked);
        EXPECT_TRUE(byLetter.closed) << "the box stayed up";
        EXPECT_EQ(byLetter.outcome, byArrows.outcome);
      }
    }
    EXPECT_EQ(std::set<std::string>(outcomes.begin(), outcomes.end()).size(), outcomes.size())
        << "two choices of the box did the same";
  }
}

}  // namespace
