/*
 * Holds the process's single table of lock rows and hands it out as a span, so the lock functions
 * update each row's descriptor, count and mode in place.
 */
#include "lock_table.h"

#include "vlib/lock.h"

namespace {

// Other programs of the appliance lock the same files by the same names and
// bits, so neither may change.
VLIBLOCKROW lockTable[] = {
    {"/tmp/lock/lock_veltinfo", VLIB_LOCK_VELTINFO, -1, 0, 0},
    {"/tmp/lock/lock_pw", VLIB_LOCK_PW, -1, 0, 0},
    {"/tmp/lock/lock_gr", VLIB_LOCK_GR, -1, 0, 0},
    {"/tmp/lock/lock_rc", VLIB_LOCK_RC, -1, 0, 0},
    {"/tmp/lock/lock_host", VLIB_LOCK_HOST, -1, 0, 0},
    {"/tmp/lock/lock_smb", VLIB_LOCK_SMB, -1, 0, 0},
    {"/tmp/lock/lock_exports", VLIB_LOCK_EXPORTS, -1, 0, 0},
    {"/tmp/lock/lock_nw", VLIB_LOCK_NW, -1, 0, 0},
    {"/tmp/lock/lock_apple", VLIB_LOCK_APPLE, -1, 0, 0},
    {"/tmp/lock/lock_snmp", VLIB_LOCK_SNMP, -1, 0, 0},
    {"/tmp/lock/lock_win", VLIB_LOCK_WIN, -1, 0, 0},
    {"/tmp/lock/lock_tapebkp", VLIB_LOCK_TAPEBKP, -1, 0, 0},
    {"/tmp/lock/lock_connect", VLIB_LOCK_CONNECT, -1, 0, 0},
    {"/tmp/lock/lock_usbidmap", VLIB_LOCK_USBIDMAP, -1, 0, 0},
    {"/tmp/lock/lock_duseruid", VLIB_LOCK_DUSERUID, -1, 0, 0},
    {"/tmp/lock/lock_dusergid", VLIB_LOCK_DUSERGID, -1, 0, 0},
    {"/tmp/lock/lock_fstab", VLIB_LOCK_FSTAB, -1, 0, 0},
    {"/tmp/lock/lock_hotswap", VLIB_LOCK_HOTSWAP, -1, 0, 0},
};

}  // namespace

// The span's size comes from the array, so a row added above needs no count kept anywhere else.
std::span<VLIBLOCKROW> VLIBILockTable() { return lockTable; }
