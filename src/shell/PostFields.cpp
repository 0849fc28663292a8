/*
 * Turns an avatar value into text, using the default when the value or its text is empty.
 */
#include "PostFields.h"

#include "core/Coerce.h"
#include "core/Function.h"

QString shell::avatarOrDefault(const QVariant& value) {
    const QString text = coerce::toString(value);
    if (FunctionBase::empty(value) || text.isEmpty()) return QStringLiteral("avatar-default");
    return text;
}
