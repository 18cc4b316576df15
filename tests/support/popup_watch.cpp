/*
 * Records the screen at each key wait and answers Escape, so that popups close by themselves and a
 * test can ask afterwards what they showed. The constructor opens the kit before installing the
 * handlers and the callback; the destructor undoes this in reverse.
 */
#include "support/popup_watch.h"

#include "platform/kit/kit.h"
#include "platform/kit/kit_headless.h"
#include "session/screen_events.h"
#include "ui/main_screen.h"

PopupWatch::PopupWatch() {
  KitOpenHeadless();
  InstallMainScreenEvents();
  KitHeadlessSetOutOfKeys([this] {
    std::string screen;
    for (int row = 0; row < kKitScreenRows; ++row) screen += KitHeadlessRowText(row) + "\n";
    screens_.push_back(screen);
    return kKeyEscape;
  });
}

PopupWatch::~PopupWatch() {
  // The callback captures this, so it has to go before screens_ is destroyed.
  KitHeadlessSetOutOfKeys(nullptr);
  InstallScreenEvents({});
  KitCloseDisplay();
}

bool PopupWatch::Saw(const std::string& text) const {
  for (const std::string& screen : screens_) {
    if (screen.find(text) != std::string::npos) return true;
  }
  return false;
}
