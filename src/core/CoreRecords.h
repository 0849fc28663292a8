#pragma once

// Lets the unarchiver make the records of this library (the signed-in user,
// liked activities, carousel slides). Called before the stores are read.
void registerCoreRecords();
