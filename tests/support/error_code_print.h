#pragma once
// ErrorCodes in test messages by their numbers.
#include <ostream>

#include "session/error_codes.h"

inline std::ostream& operator<<(std::ostream& out, ErrorCode code) { return out << int(code); }
