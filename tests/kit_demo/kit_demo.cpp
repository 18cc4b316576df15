// A small program on the real terminal for the kit's end-to-end check: the splash box, a
// form with a text field, a menu bar with a pull-down and a message box. After closing the
// display it prints what was typed and chosen, so the check can see the keys arrived.
#include <cstdio>
#include <string>

#include "platform/kit/kit.h"
#include "ui/messages.h"

namespace {

void ShowSplash(uint8_t attr) {
  KitWindow* splash = KitCreateWindow(7, 25, 10, 28, attr, 0x70, KitBorder::Prompt);
  KitSetExplode(splash, true);
  KitPrint(splash, " ┌@[25,─]┐\n │  Korvane Technologies   │\n │@[8, ]Sonitrek@[9, ]│\n ├");
  KitPrint(splash, "@[25,─]┤\n │  Window kit check       │\n │@[25, ]│\n │   Version 1.21 %s",
           {"N  "});
  KitPrint(splash, "@[6, ]│\n │@[25, ]│\n │@[25, ]│\n └@[25,─]┘");
  KitPaint(splash);
  KitRun(splash);
  // Nothing may reach the terminal behind the kit's back while the screen is up.
  std::fputs("STRAY-STDERR\n", stderr);
  std::fputs("STRAY-STDOUT\n", stdout);
  std::fflush(stdout);
  KitPause(50);
  KitDestroyWindow(splash);
}

std::string AskName() {
  std::string name;
  KitWindow* form = KitCreateWindow(3, 1, 1, 40, 0x70, 0x07, KitBorder::Single);
  KitPrint(form, "File name: @f[###########################]", {KitTextField(&name)});
  KitSetTitle(form, "Name");
  KitRun(form);
  KitDestroyWindow(form);
  return name;
}

int RunMenu(uint8_t attr, const std::string& name) {
  auto hello = [name](int value) {
    ShowMessage(" Hello, " + name + " ");
    return value;
  };
  auto choose = [](int value) { return value; };
  KitWindow* pull = KitCreateWindow(1, 6, 2, 12, 0x07, 0x70, KitBorder::Double);
  KitSetBorderAttr(pull, 0x08);
  KitPrint(pull, "@p[0,0]@fbh1[ Hello     ]", {KitAction(hello, 25)});
  KitPrint(pull, "@p[1,0]@fbh2[ Exit      ]", {KitAction(choose, 5)});
  KitWindow* bar = KitCreateWindow(3, 4, 1, 71, attr, 0x70, KitBorder::Double);
  KitPrint(bar, "@p[0,6]@f{c1}b[ File ]", {KitPullDown(pull)});
  KitSetKeyHandler(bar, [bar](KitWindow*, int key) {
    if (key != kKeyAltF) return 0;
    KitSetCurrentItem(bar, 0);
    KitFeedKey(kKeyEnter);
    return 1;
  });
  KitPaint(bar);
  int result = KitRun(bar);
  KitDestroyWindow(bar);
  KitDestroyWindow(pull);
  return result;
}

}  // namespace

int main() {
  if (!KitOpenDisplay()) {
    std::printf("\n Could not initialize display.");
    if (!KitOpenFailureDetail().empty()) std::printf("\n%s", KitOpenFailureDetail().c_str());
    std::printf("\n");
    return 255;
  }
  KitMouseOn();
  uint8_t attr = KitIsMonochrome() ? 0x07 : 0x17;
  ShowSplash(attr);
  std::string name = AskName();
  int menu = RunMenu(attr, name);
  KitCloseDisplay();
  std::printf("typed: %s\nmenu: %d\n", name.c_str(), menu);
  return 0;
}
