// The scrambler setting in force.
#pragma once

#include "vlib/str.h"

const VELTSTRCRYPTSETTING &VELTIStrCryptSetting();
