/*
 * Defines the shared record; a reset overwrites its raw pointers without freeing their targets.
 */
#include "session/session_state.h"

SessionState Session;

void ResetSessionState() { Session = SessionState{}; }
