/*
 * Turns one key press at the disk prompt into retry (true) or abort (false).
 */
#include "ui/critical_error.h"

#include "platform/kit/kit.h"
#include "session/session_state.h"

bool CriticalErrorHandler(int) {
  KitWriteDirect(
      "\r\n Make sure you have a disk inserted and the door is closed.\r\n"
      " Press A to abort this operation, or any other key\r\n to retry. ");
  char32_t c = KitKeyChar(KitReadKey());
  if (c == U'a' || c == U'A') {
    // Outlasts this call, so the file browser's pass loop can stop on it.
    Session.CriticalAbort = kCriticalAbortValue;
    return false;
  }
  return true;
}
