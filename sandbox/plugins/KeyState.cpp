/*
 * Builds ZVC_OnKeyDispatch key-state codes from modifier flags, clearing one bit per modifier.
 */
#include "sandbox/plugins/KeyState.h"

int KeyStateFor(bool alt, bool ctrl, bool shift) {
  if (!alt && !ctrl && !shift) return kKeyStateAlone;
  int state = 0xFF;
  if (alt) state &= ~0x01;
  if (ctrl) state &= ~0x02;
  if (shift) state &= ~0x04;
  return state;
}
