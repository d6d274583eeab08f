// The MTU of "eth0" is brought to 1500 while the flash is written (on models
// that support MTU settings) and put back afterwards.
#pragma once

// When "supportMTU" is "yes" and the stored "eth0_mtu" is other than
// "1500", saves it and sets 1500.
void UPDTLowerEth0Mtu(void);
// Puts the saved value back when UPDTLowerEth0Mtu tried to change it, also
// when that attempt reported failure (the stored key may have changed).
void UPDTRestoreEth0Mtu(void);
// The eth0 MTU the appliance is set to keep: the value saved by
// UPDTLowerEth0Mtu while the flash is written (the stored key then holds
// the flashing MTU), else nullptr: the stored key holds it.
const char *UPDTKeptEth0Mtu(void);
