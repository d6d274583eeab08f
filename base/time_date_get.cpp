/*
 * Fills a date record with the current local time, converting std::tm's counts (years since 1900,
 * months from 0) into calendar values. It fails with a clock error when the time cannot be read.
 */
#include <ctime>

#include "vlib/error.h"
#include "vlib/proc.h"

constexpr const char *kSource = "time_date_get";

int VELTTimeDateGet(VELTTIMEDATE *date) {
  if (date == nullptr) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return -1;
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) {
    VLIBErrSet(VLIB_ERR_CLOCK, kSource, __LINE__);
    return -1;
  }
  *date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
  return 0;
}
