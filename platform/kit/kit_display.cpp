// Opening and closing the display, the wait hook, pauses, raw keys and direct output.
#include <pthread.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <langinfo.h>
#include <thread>

#include "platform/kit/kit_internal.h"

// Opens and closes the display held in the kit's shared state and passes key reads, pauses and
// direct text to its backend, falling back to standard input and output while none is open.
// Opening closes any earlier display and resets windows, hooks, fed keys and the shown cells
// before the new backend is installed, so hooks have to be set after opening. Keys in fedKeys are
// handed out before the backend is asked. A gone-user key read from the backend ends the process.
void ResetKitState() {
  KitState& kit = Kit();
  KitDestroyAllWindows();
  kit.fedKeys.clear();
  kit.waitHook = nullptr;
  kit.goneHook = nullptr;
  kit.helpHook = nullptr;
  kit.goneSignal = 0;
  kit.chosen = nullptr;
  kit.shown.fill(KitCell{});
  kit.cursor = KitCursor{};
  kit.directRow = kit.directCol = 0;
  kit.dirty = true;
}

// Only the character type follows the environment (number formatting stays "C" for the whole
// program): its character set is the terminal's. The kit's own texts are Unicode whatever it
// is (kit_text.cpp); a terminal that is not UTF-8 gets them in its own set (kit_curses.cpp).
void SetKitLocale() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  Kit().utf8Terminal = codeset && std::strcmp(codeset, "UTF-8") == 0;
}

// The old display is closed first, so a failed open leaves none open; the hooks set earlier then
// remain, because the reset waits for a working backend. The locale has to be set before curses
// starts, since curses relies on it for its characters.
bool KitOpenDisplay() {
  KitState& kit = Kit();
  KitCloseDisplay();
  kit.openFailureDetail.clear();
  SetKitLocale();
  std::unique_ptr<KitBackend> backend = OpenCursesBackend(kit.openFailureDetail);
  if (!backend) return false;
  ResetKitState();
  kit.backend = std::move(backend);
  kit.headless = false;
  FlushScreen(true);
  return true;
}

const std::string& KitOpenFailureDetail() { return Kit().openFailureDetail; }

void KitCloseDisplay() {
  KitState& kit = Kit();
  if (!kit.backend) return;
  KitDestroyAllWindows();
  kit.fedKeys.clear();
  kit.backend->Close();
  kit.backend.reset();
  kit.headless = false;
}

bool KitDisplayOpen() { return Kit().backend != nullptr; }

bool KitIsMonochrome() { return Kit().backend && Kit().backend->Monochrome(); }

void KitMouseOn() {
  if (Kit().backend) Kit().backend->MouseOn();
}

bool KitUnicodeTerminal() { return Kit().utf8Terminal; }

bool KitScreenTooSmall() { return Kit().backend && Kit().backend->TooSmall(); }

void KitSetWaitHook(KitWaitHook hook) {
  KitState& kit = Kit();
  kit.waitHook = std::move(hook);
  if (kit.waitHook) {
    // Calls a copy, so a hook that replaces itself through KitSetWaitHook does not destroy the
    // function being run.
    auto installed = kit.waitHook;
    installed(0, 0);
  }
}

void KitPause(int hundredths) {
  if (hundredths <= 0) return;
  KitState& kit = Kit();
  if (!kit.backend) {
    std::this_thread::sleep_for(std::chrono::milliseconds(hundredths * 10));
    return;
  }
  FlushScreen();
  kit.backend->Pause(hundredths);
}

bool KitKeyWaiting() {
  KitState& kit = Kit();
  if (!kit.fedKeys.empty()) return true;
  return kit.backend && kit.backend->KeyWaiting();
}

int KitReadKey() {
  KitState& kit = Kit();
  if (!kit.fedKeys.empty()) {
    int key = kit.fedKeys.front();
    kit.fedKeys.pop_front();
    return key;
  }
  if (!kit.backend) {
    int c = std::getchar();
    return c == EOF ? kKeyEscape : KitCharKey(static_cast<char32_t>(c));
  }
  FlushScreen();
  int key = kit.backend->ReadKey();
  if (key == kKeyUserGone) EndForGoneUser();
  return key;
}

void KitSetGoneHook(KitGoneHook hook) { Kit().goneHook = std::move(hook); }

void EndForGoneUser() {
  KitState& kit = Kit();
  int sig = kit.goneSignal != 0 ? kit.goneSignal : SIGHUP;
  static bool hookCalled = false;  // a key wait inside the hook ends at once
  if (kit.goneHook && !hookCalled) {
    hookCalled = true;
    auto hook = kit.goneHook;
    hook();
  }
  KitCloseDisplay();
  // Death by a signal's default action does not flush stdio, so the buffers are written out first.
  std::fflush(nullptr);
  std::signal(sig, SIG_DFL);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  // While blocked, the raised signal would only stay pending.
  pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
  std::raise(sig);
  _exit(128 + sig);
}

void KitWriteDirect(const std::string& text) {
  KitState& kit = Kit();
  if (!kit.backend) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    return;
  }
  FlushScreen();
  for (char32_t c : DecodeUtf8(text)) {
    if (c == U'\r') {
      kit.directCol = 0;
      continue;
    }
    // The wrap waits for the next character: 80 characters leave directCol at 80, and the 81st
    // moves to the next row. A newline at column 80 therefore advances one row, not two. On the
    // bottom row the text starts again at column 0 without scrolling.
    if (c == U'\n' || kit.directCol >= kKitScreenCols) {
      kit.directRow = std::min(kit.directRow + 1, kKitScreenRows - 1);
      kit.directCol = 0;
      if (c == U'\n') continue;
    }
    GridAt(kit.shown, kit.directRow, kit.directCol++) = KitCell{VisibleChar(c), 0x07};
  }
  KitCursor cursor{kit.directRow, std::min(kit.directCol, kKitScreenCols - 1), true};
  ShowComposed(kit.shown, cursor);
}
