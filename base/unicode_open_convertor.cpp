/*
 * Opens the ICU converter for one row of the converter table by turning the row's appliance name
 * into a stock ICU name, and stores it per index in a static array. An out-of-range index gives
 * bad parameter. A row with no stock match, or one that ICU cannot open, gives an open error and
 * is not stored.
 */
#include <unicode/ucnv.h>

#include "unicode_internal.h"
#include "vlib/error.h"
#include "vlib/unicode.h"

constexpr const char *kSource = "unicode_open_convertor";

UConverter *VLIBUnicodeOpenConvertor(int index) {
  static UConverter *converters[VLIB_CONVERTER_COUNT];
  if (index < 0 || index >= VLIB_CONVERTER_COUNT) {
    VLIBErrSet(VLIB_ERR_BAD_PARAMETER, kSource, __LINE__);
    return nullptr;
  }
  if (converters[index] != nullptr) return converters[index];
  VLIBIUnicodeChooseDataFolder();
  // A failure is not kept, so a later call tries again.
  const char *stockName = VLIBIUnicodeStockConverterName(VLIBIUnicodeConverterTableName(index));
  if (stockName == nullptr) {
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return nullptr;
  }
  UErrorCode status = U_ZERO_ERROR;
  UConverter *converter = ucnv_open(stockName, &status);
  if (U_FAILURE(status) || converter == nullptr) {
    if (converter != nullptr) ucnv_close(converter);
    VLIBErrSet(VLIB_ERR_OPEN, kSource, __LINE__);
    return nullptr;
  }
  converters[index] = converter;
  return converter;
}
