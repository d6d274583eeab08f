#pragma once
// Resource identifiers of the video-output control.

#define IDS_VGRESOURCE 1
#define IDS_VGRESOURCE_PPG 2
#define IDS_VGRESOURCE_PPG_CAPTION 200
#define IDB_VGRESOURCE 1
#define IDD_PROPPAGE_VGRESOURCE 200
