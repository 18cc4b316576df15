/*
 * Holds the one session record and resets it together with the document.
 */
#include "session/session_state.h"

#include "session/document_rules.h"

SessionState Session;

void ResetSessionState() {
  Session = SessionState{};
  ResetDocument();
}
