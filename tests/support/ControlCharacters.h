#pragma once

// The checks' own rule for a control character (C0, DEL, C1; NUL among them), written apart from
// the decoding's, so that a fault in the decoding's rule fails the checks instead of passing its
// own. Plain C++: the native fuzzer includes it too.
inline bool IsControlCharacterForChecks(wchar_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }
