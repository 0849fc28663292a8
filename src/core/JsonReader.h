#pragma once
#include <QByteArrayView>
#include <QVariantMap>
#include <optional>

namespace json {

// Reads a JSON text whose root is an object straight into the maps, lists and
// values that QJsonDocument::fromJson(text).object().toVariantMap() makes of
// it, in one pass and without the document in between (a reply's parse took
// more of a request's processor time than the rest of its handling).
//
// It reads only what it is sure to read alike: for any other text (an error,
// another root, a surrogate escape, a raw control character, a noncharacter,
// an integer of more than 18 digits, a number out of range, a repeated key,
// deep nesting) it returns nothing and the caller reads the text with
// QJsonDocument, which decides.
std::optional<QVariantMap> readObject(QByteArrayView text);

} // namespace json
