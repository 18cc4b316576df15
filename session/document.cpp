/*
 * Holds the one working document; a reset assigns in place, so references stay valid.
 */
#include "session/document_rules.h"

namespace {
Document gDocument;
}  // namespace

const Document& WorkingDocument() { return gDocument; }
Document& DocumentForRules() { return gDocument; }
void ResetDocument() { gDocument = Document{}; }
