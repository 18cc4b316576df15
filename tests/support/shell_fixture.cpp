/*
 * Brings the global session, working document and headless kit to a known state before each shell
 * test and clears them afterwards, since they outlive the fixture object. The base fixture opens
 * the kit before anything else here and closes it last. The helpers then make a working file, feed
 * keys and read the screen.
 */
#include "support/shell_fixture.h"

#include <memory>

#include "edit/overview.h"
#include "platform/file_failure.h"
#include "platform/kit/kit_headless.h"
#include "platform/layouts/sound_header.h"
#include "session/session_state.h"
#include "soundfile/temp_files.h"
#include "support/test_document.h"
#include "ui/main_screen.h"

void ShellTest::SetUp() {
  HeadlessKitTest::SetUp();
  ResetSessionState();
  ClearFileFailure();
  Session.StartDir = Session.TempDir = Session.WorkDir = dir.path();
  Session.ConfigPath = dir / "dstk.cfg";
  Session.AutoRewind = 1;
  SetFormat(FileKindWav, 11025, 8, 0);
  ChangeDirectory(dir.path());
}

void ShellTest::TearDown() {
  CloseMainScreen();
  KitSetWaitHook({});
  // The callback may hold references to locals of the finished test, so it is dropped here.
  KitHeadlessSetOutOfKeys({});
  ForgetOverview();  // the strip's overview outlives the screen
  FinishDeletingFiles();  // the data of files deleted in steps, still held open
  TestDocument().WorkingHeader.reset();
  ClearFileFailure();
  SetCriticalErrorPrompt(nullptr);
  HeadlessKitTest::TearDown();
}

void ShellTest::SetFormat(int16_t kind, uint32_t rate, int16_t bits, int16_t stereo) {
  SoundFormat f;
  f.fileKind = kind;
  f.sampleRate = rate;
  f.bitsPerSample = bits;
  f.stereo = stereo;
  Session.CurrentFormat = Session.DefaultFormat = f;
  TestDocument().WorkingHeader.reset();
  TestDocument().WorkingHeader = CreateSoundHeader(kind, 0, kind == FileKindVoc, rate, bits, stereo);
  TestDocument().WorkingVocExtended = kind == FileKindVoc ? 1 : 0;
}

std::string ShellTest::UseWorkingFile(int64_t bytes, bool usersOwn, const std::string& name) {
  std::string path = usersOwn ? home / name : CreateUniqueFile(dir.path());
  // The file is raw 0x80 bytes, the midpoint of unsigned 8-bit sound, without any header.
  WriteFileBytes(path, Bytes(size_t(bytes), 0x80));
  TestDocument().WorkingFilePath = path;
  TestDocument().KeepWorkingFile = usersOwn ? 1 : 0;
  return path;
}

void ShellTest::StepWhenKeysRunOut(std::vector<int> keys, std::function<void(size_t)> look) {
  // The counter is shared because the callback outlives this call and may be copied. With two
  // keys, look gets 0 and then 1, and later waits give Escape without calling it.
  auto step = std::make_shared<size_t>(0);
  KitHeadlessSetOutOfKeys([keys = std::move(keys), look = std::move(look), step]() {
    if (*step >= keys.size()) return kKeyEscape;
    look(*step);
    return keys[(*step)++];
  });
}

std::vector<std::string> ShellTest::Screen() {
  std::vector<std::string> rows;
  for (int row = 0; row < kKitScreenRows; ++row) rows.push_back(KitHeadlessRowText(row));
  return rows;
}

bool ShellTest::OnScreen(const std::string& text) {
  // Rows are searched one at a time, so text that runs over two rows is not found.
  for (const std::string& row : Screen()) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}
