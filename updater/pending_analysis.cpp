// Stand-in until the patch analysis is built: no patch is accepted unchecked.
#include <syslog.h>

#include "patch_analysis.h"
#include "upgrade_result.h"

int ErrUPDTIAnalyze_WholeSystem(void) {
  syslog(LOG_ERR, "%s(%d): not built yet", __func__, __LINE__);
  return UPGRADE_ERR_READ_VERSION;
}
