#pragma once
// The video-output control's module object.

#include "mfc/olecontrolmodule.h"

class CVGResourceApp : public COleControlModule {};
