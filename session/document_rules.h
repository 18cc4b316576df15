#pragma once
// The working document for writing: included only by the rooms whose rules change it (the
// include check refuses it anywhere else). Everything else reads WorkingDocument().
#include "session/document.h"

Document& DocumentForRules();
// Puts the document back to its start-up state (with the rest of the session).
void ResetDocument();
