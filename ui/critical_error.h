#pragma once
// The prompt the file layer shows when a disk or device is not ready.

// Writes the disk prompt straight on the screen and waits for a key: A aborts (CriticalAbort is
// set and the file call fails), any other key retries. Installed with SetCriticalErrorPrompt.
bool CriticalErrorHandler(int error);
