// Files the updater keeps in world-writable "/tmp", where anyone may have put
// a symbolic link or something else under the name first.
#pragma once

// Opens path with accessMode (O_RDONLY, O_RDWR) without following a
// symbolic link, creating it with mode 0644 when missing. A regular file
// owned by another user is removed and created again as our own, never
// written in place: its owner could read along or keep another name linked
// to it. The descriptor is close-on-exec; -1 unless path is a regular file.
int UPDTOpenTmpFile(const char *path, int accessMode);
