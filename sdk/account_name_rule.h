// The character rule that user, group and share names share.
#pragma once

// 1 when name has 1 to maxCharacters code points, does not begin with "-"
// or a blank nor end in a blank, and every byte is 0x80 or above or one of
// "a"-"z", "A"-"Z", "0"-"9", blank, ".", "-", "_"; else 0.
int AccountNameRuleCheck(const char *name, int maxCharacters);

// Whether name holds a run of two or more white-space bytes (blank, tab,
// line feed, vertical tab, form feed, carriage return). Samba's reader of
// smb.conf folds every such run inside a value into its first byte, inside
// quotes too, so no list of smb.conf can name such an account as itself:
// "eve  x" reads as "eve x", another account. New user and group names may
// not hold one; a name stored before they were refused stays usable.
bool AccountNameHasFoldedRun(const char *name);
