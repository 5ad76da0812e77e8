/*
 * Tells whether a virtual key sends its scan code with the extended flag, from a fixed list of
 * keys.
 */
#include "sandbox/input/KeyCombination.h"

bool IsExtendedKey(WORD key) {
  return key == VK_DELETE || key == VK_INSERT || key == VK_HOME || key == VK_END || key == VK_PRIOR ||
         key == VK_NEXT || key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT ||
         key == VK_APPS;
}
