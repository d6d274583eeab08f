/*
 * These exceptions are thrown as heap pointers, and Delete frees one once caught.
 */
#include "mfc/inet.h"

void CInternetException::Delete() {
    delete this;
}
