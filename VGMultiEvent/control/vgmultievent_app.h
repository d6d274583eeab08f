#pragma once
// The event player control's module object.

#include "mfc/olecontrolmodule.h"

class CVGMultiEventApp : public COleControlModule {};
