#pragma once
#include <windows.h>

class PluginHost;

// ツール → プラグイン: the four texts each loaded plug-in gives about itself, one row a plug-in, in
// a modal dialog that fits inside `owner`.
void ShowPluginDialog(HWND owner, PluginHost& plugins);
