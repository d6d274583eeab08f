/*
 * The log size limit, 65536 bytes until VELTLogSet sets it.
 */
#include "log_internal.h"

int gVELTLogMaximum = 65536;
