#pragma once
// Terminal input bytes into the kit's key codes, whatever terminal sent them: plain and
// UTF-8 characters; Alt+key as Escape followed by the key or as the 8-bit meta form; the
// cursor, editing and function keys in their xterm (normal and application mode, with
// modifiers, as tmux and screen pass them on too), VT220, rxvt and Linux console encodings,
// Shift+arrows and Ctrl+arrows with their own codes; Shift+Tab; xterm mouse presses and
// releases of the first button and turns of the wheel (the X10 and the SGR encodings). Escape sequences the kit has no key for are read to their final
// byte and dropped, so nothing of them is ever taken for typed characters.
//
// A pure function: the terminal backend feeds it the bytes it has read, and the tests feed it
// bytes directly.
#include <cstddef>
#include <string_view>

#include "platform/kit/kit_keys.h"

struct KitDecodedKey {
  // Bytes taken from the start of the input. 0: the bytes begin a key that is not complete
  // yet; read more, or decode again with noMoreBytes once the short wait has passed.
  size_t length = 0;
  // The key (BIOS code, kKeyUnicode | code point, or the kit's mouse press, release or wheel key);
  // kKeyNone when the bytes were a sequence without a key and are dropped.
  int key = kKeyNone;
  // The terminal cell (0-based) of a mouse press, release or wheel turn.
  int row = -1, col = -1;
};

// Decodes the key at the start of bytes. noMoreBytes: nothing followed within the wait, so an
// incomplete start is taken for what it can be (a lone Escape; Escape and "O" as Alt+O; a lone
// meta byte as Alt+key) or dropped.
KitDecodedKey KitDecodeKey(std::string_view bytes, bool noMoreBytes);
