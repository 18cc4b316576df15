#pragma once
// A fixture for the shell's screen and save tests: the headless kit, a fresh session whose
// start, temp and work directories are a fresh temp directory, and a second directory for the
// user's own files.
#include <functional>
#include <string>
#include <vector>

#include "support/headless_kit.h"
#include "support/test_files.h"

class ShellTest : public HeadlessKitTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The working file's format (also DefaultFormat) and its header object.
  void SetFormat(int16_t kind, uint32_t rate, int16_t bits, int16_t stereo);
  // Makes a working file of bytes bytes: a temporary file in the temp directory, or the user's
  // own file name in home. Returns its path.
  std::string UseWorkingFile(int64_t bytes, bool usersOwn = false, const std::string& name = "take.wav");

  // Drives the kit when its key script runs out: before giving keys[i] it calls look(i) (the
  // screen is then up to date, the kit waiting for a key). After the last key: Escape.
  static void StepWhenKeysRunOut(std::vector<int> keys, std::function<void(size_t step)> look);
  // The whole screen as 25 rows of text.
  static std::vector<std::string> Screen();
  // True when the text appears anywhere on the screen.
  static bool OnScreen(const std::string& text);

  ScopedCurrentDirectory cwd;
  ScopedTempDir dir;   // start, temp and work directory
  ScopedTempDir home;  // the user's own files
};
