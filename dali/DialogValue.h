#pragma once
// g_dialogValue: the one value the DT8 colour page and the key page hand to the small value
// dialogs (auto active, channel colour, the Mirek/Kelvin converter) and read back. A dialog
// writes it only when the user confirms with OK. User-interface thread only.

extern int g_dialogValue;
