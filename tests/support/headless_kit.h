#pragma once
// A test fixture that opens the kit's headless backend for each test and closes it after; the
// main screen's handlers take the engine's screen events meanwhile, as in the program.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/kit/kit.h"
#include "platform/kit/kit_headless.h"
#include "session/screen_events.h"
#include "ui/main_screen.h"

class HeadlessKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KitOpenHeadless();
    InstallMainScreenEvents();
  }
  void TearDown() override {
    InstallScreenEvents({});
    KitCloseDisplay();
  }

  // When the key script runs out, calls look() (the screen is then up to date, the kit
  // waiting for a key) and gives the kit key; later empty reads give Escape.
  static void LookWhenKeysRunOut(std::function<void()> look, int key = kKeyEscape) {
    auto done = std::make_shared<bool>(false);
    KitHeadlessSetOutOfKeys([look, key, done]() {
      if (*done) return kKeyEscape;
      *done = true;
      look();
      return key;
    });
  }

  static std::string Text(int row, int col, int cells) { return KitHeadlessText(row, col, cells); }
  static uint8_t Attr(int row, int col) { return KitHeadlessAttr(row, col); }
  static std::u32string Chars(int row, int col, int cells) {
    std::u32string out;
    for (int c = col; c < col + cells; ++c) out.push_back(KitHeadlessChar(row, c));
    return out;
  }
};
