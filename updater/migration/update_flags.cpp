/*
 * Defines the one gUpdateFlags instance. As a global, it starts with every flag zero.
 */
#include "update_flags.h"

UpdateFlags gUpdateFlags;
