/*
 * Wires a ranking row into the record machinery: the shared album card fields do the JSON reading,
 * archive encoding and decoding, and the class is registered under its name so archives decode
 * back to this type.
 */
#include "LMRLeaderboardListModel.h"

void LMRLeaderboardListModel::registerForArchiving() {
    platform::CodableRegistry::add<LMRLeaderboardListModel>(ClassName);
}

void LMRLeaderboardListModel::initWithModel(const QVariantMap& json) {
    readCardFields(json);
}

void LMRLeaderboardListModel::encodeWithCoder(platform::KeyedEncoder& coder) const {
    encodeCardFields(coder);
}

void LMRLeaderboardListModel::initWithCoder(const platform::KeyedDecoder& coder) {
    decodeCardFields(coder);
}
