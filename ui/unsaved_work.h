#pragma once
#include <string>

// At start-up: every working file with unsaved changes that an earlier run left in the temp
// directory (its process ended without File > Exit) is offered, one after the other: "yes"
// opens it as the working file (unsaved, without a name), "no" deletes it, "later" (or
// Escape) keeps it for the next start. The leftovers of those runs (undo files, partial
// copies) are removed first. True when a file was opened; the rest then wait for a later start.
bool OfferUnsavedWork();
// What the recovered document is called while it is the working file, as it has no file name
// yet: "recovered work (3.00 sec)" with the length it had when it was found; empty when the
// working file is not work this run recovered.
std::string RecoveredWorkName();
