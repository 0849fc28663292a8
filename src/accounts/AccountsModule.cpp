#include "AccountsModule.h"

void installAccounts() {}
