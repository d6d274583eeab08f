#pragma once
// CVGResourceCtrl: the video-output control. A page sets and reads which
// video output the MPEG-4 players render with; the choice is the "opengl"
// marker file in the settings folder, read by every player control when it
// starts.

#include "player/control_shell.h"

class CVGResourceCtrl : public CControlShell {
public:
    CVGResourceCtrl();
    ~CVGResourceCtrl() override;

    // Dispatch members (Cookie is the shell's).
    // 1 writes the (empty) marker, any other value removes it.
    void SetVideoOutMode(unsigned short voutMode);
    // The marker as the newest construction of this control in the module
    // read it: 1 for OpenGL, 0 for Direct3D.
    unsigned short GetVideoOutMode();

protected:
    const DispatchMapEntry* GetDispatchMap(UINT* count) const override;
    void DoPropExchange(CPropExchange* exchange) override;
};
