/*
 * Registers the core library's records first, then the shell's banner and start-picture records.
 */
#include "ShellRecords.h"

#include "LMRBannerModel.h"
#include "LMROpenScreenModel.h"
#include "core/CoreRecords.h"

void registerShellRecords() {
    registerCoreRecords();
    LMRBannerModel::registerForArchiving();
    LMROpenScreenModel::registerForArchiving();
}
