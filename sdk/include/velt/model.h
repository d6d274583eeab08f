// Model and edition queries: what kind of appliance this is.
#pragma once

// 1 when the model supports RAID (the factory setting "supportraid" is
// "yes" in any letter case), else 0, also when the question cannot be asked.
int VELTConfSupportRaid(void);
// 1 for the low-end edition, else 0, also when it cannot be told.
int VELTIsVondelEdition(void);
