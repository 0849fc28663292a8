#pragma once

// Lets the unarchiver make the records the shell stores (with those of the
// core library). The application delegate calls it first thing at launch.
void registerShellRecords();
