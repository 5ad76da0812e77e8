#pragma once

// The record in which the host reads the plug-in's name, vendor, version and description: four
// consecutive 80-byte fields of code page 932 text.
constexpr int kPluginInfoFieldSize = 80;

// Writes the four texts with their NULs and nothing else.
void FillPluginInfo(char* record);
