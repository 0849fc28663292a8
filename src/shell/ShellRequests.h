#pragma once

#include "LMROpenScreenModel.h"
#include "core/RequestLayer.h"

#include <functional>

class QObject;

// The shell's own requests, one function each; with a `context`, no callback
// runs once it has gone.
namespace shell {

// GET /startup/openscreen (no parameters): the start picture of the next
// launch, as `data` describes it. A `data` without a picture (an empty
// `image`) withdraws it: `loaded` gets no record. A `data` that is no object,
// or whose `image` is no text, is Damaged.
void nextStartPicture(QObject* context, std::function<void(const LMROpenScreenModelPtr& next)> loaded,
                      requests::Failed failed = {});

// POST /user/registerToken with the common parameters, answered within 30 s:
// the push token, signed (`token`, `ts`, `sign`). `uploaded` runs once the
// server took it.
requests::Operation uploadDeviceToken(const QString& token, std::function<void()> uploaded);

// POST /api/statistics with the common parameters: one statistic, `fields`;
// nothing reads the answer.
void sendStatistic(const QVariantMap& fields);

} // namespace shell
