// The character rule that user, group and share names share.
#pragma once

// 1 when name has 1 to maxCharacters code points, does not begin with "-"
// or a blank nor end in a blank, and every byte is 0x80 or above or one of
// "a"-"z", "A"-"Z", "0"-"9", blank, ".", "-", "_"; else 0.
int AccountNameRuleCheck(const char *name, int maxCharacters);
