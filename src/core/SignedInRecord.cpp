/*
 * Binds a reply to the signed-in user by copying the access key from `LMRConfigManager`'s shared
 * instance when taken, and comparing it later with that manager's key and record. `change` edits
 * the shared record in place and writes it under KeyUserInfo in the user defaults, returning false
 * once the user is gone.
 */
#include "SignedInRecord.h"

#include "LMRConfigManager.h"
#include "LMRConstant.h"
#include "UserDefaultsManager.h"

SignedInRecord SignedInRecord::current() {
    SignedInRecord record;
    auto* config = LMRConfigManager::sharedInstance();
    // A key without a user record gives an empty key, which is never current.
    if (config->userInfo()) record.m_ak = config->ak();
    return record;
}

bool SignedInRecord::isCurrent() const {
    auto* config = LMRConfigManager::sharedInstance();
    return !m_ak.isEmpty() && config->ak() == m_ak && config->userInfo();
}

LMRUserInfoModelPtr SignedInRecord::user() const {
    return isCurrent() ? LMRConfigManager::sharedInstance()->userInfo() : nullptr;
}

bool SignedInRecord::change(const std::function<void(LMRUserInfoModel&)>& edit) const {
    const LMRUserInfoModelPtr record = user();
    if (!record) return false;
    if (edit) edit(*record);
    UserDefaultsManager::saveObjectValue(platform::recordVariant(record), LMRConstant::KeyUserInfo);
    return true;
}
