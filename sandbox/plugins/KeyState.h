#pragma once

// Key state codes handed to ZVC_OnKeyDispatch: 0x20 for a key alone, 0xFE with Alt. With Ctrl
// or Shift the client clears one bit each from 0xFF, as Alt clears bit 0: Ctrl bit 1 (0xFD),
// Shift bit 2 (0xFB); so Ctrl+Alt is 0xFC and Ctrl+Shift 0xF9.
constexpr int kKeyStateAlone = 0x20;
int KeyStateFor(bool alt, bool ctrl, bool shift);
