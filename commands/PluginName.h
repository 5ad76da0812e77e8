#pragma once

// The plug-in's name: the caption of every message box it shows, and its name in the information
// record and the version resource. A macro, since the resource compiler reads it too.
#define ZVARCHIVE_PLUGIN_NAME "Zarvik!アーカイブプラグイン"
