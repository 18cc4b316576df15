#pragma once
// The working document for tests, which set up the state a case starts from.
#include "session/document_rules.h"

inline Document& TestDocument() { return DocumentForRules(); }
