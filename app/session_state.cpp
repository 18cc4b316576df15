/*
 * Defines the shared session and resets it by assigning a default-constructed one.
 */
#include "app/session_state.h"

SessionState Session;

void ResetSessionState() { Session = SessionState{}; }
