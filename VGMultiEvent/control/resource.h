#pragma once
// Resource identifiers of the event player control. Bitmap 1 (the toolbox
// picture) comes with the control's drawn bitmaps, dialog 201 with the main
// dialog's template.

#define IDS_VGMULTIEVENT 1
#define IDS_VGMULTIEVENT_PPG 2
#define IDS_VGMULTIEVENT_PPG_CAPTION 200
#define IDB_VGMULTIEVENT 1
#define IDD_PROPPAGE_VGMULTIEVENT 200
