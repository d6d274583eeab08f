// The configuration migration after a successful flash: the configuration
// left by the running build is brought up to the new build.
#pragma once

// 0, or -1 when a step whose failure matters failed (the remaining steps
// still ran); the caller then rolls the flash back.
int UPDTUpdateConfig(void);
