#pragma once

namespace pictures {

// Lets the unarchiver make the records of the albums tab. Call before the
// cached lists are read (LMRConfigManager::prepareData).
void registerPicturesRecords();

} // namespace pictures
