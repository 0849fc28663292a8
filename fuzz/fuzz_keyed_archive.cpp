// Fuzz target: the keyed-archive reader, with a record class that asks for
// every kind of field and a few class names the archives of the app use.
#include "platform/base/KeyedArchiver.h"

#include <QDateTime>
#include <cstddef>
#include <cstdint>

namespace {

// A record whose decoder asks for a string, an integer, a bool, a double, data, a date and a
// nested value, so that an archive can reach each kind of decoding; its encoder writes only title,
// id and child.
class AnyRecord : public platform::Codable {
public:
    QString className() const override { return QStringLiteral("AnyRecord"); }
    void encodeWithCoder(platform::KeyedEncoder& c) const override {
        c.encode(QStringLiteral("title"), title);
        c.encodeInteger(QStringLiteral("id"), id);
        c.encode(QStringLiteral("child"), child);
    }
    void initWithCoder(const platform::KeyedDecoder& c) override {
        title = c.decodeString(QStringLiteral("title"));
        id = c.decodeInteger(QStringLiteral("id"));
        flag = c.decodeBool(QStringLiteral("status"));
        progress = c.decodeDouble(QStringLiteral("downloadProgress"));
        bytes = c.decodeData(QStringLiteral("avatarimage"));
        when = c.decode(QStringLiteral("date")).toDateTime();
        child = c.decode(QStringLiteral("images"));
        // An archive holding a "refuse" key makes decoding fail, so the reader's failure path is
        // reached as well.
        if (c.containsValue(QStringLiteral("refuse"))) c.failDecoding();
    }
    QString title;
    qint64 id = 0;
    bool flag = false;
    double progress = 0;
    QByteArray bytes;
    QDateTime when;
    QVariant child;
};

// Each listed class name makes an AnyRecord, so archives that name the app's classes decode
// through it; the true it returns only seeds the static below.
bool registered() {
    for (const char* name : {"AnyRecord", "LMRDownloadListModel", "LMRPhotoListModel", "LMRUserInfoModel",
                             "LMROpenScreenModel", "LMRTagsModel", "LMRNewsCarouselModel"})
        platform::CodableRegistry::add(QString::fromLatin1(name),
                                       [] { return std::make_shared<AnyRecord>(); });
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A function-local static runs the registration once per process, on the first input.
    static const bool once = registered();
    (void)once;
    bool ok = false;
    const QVariant root = platform::KeyedUnarchiver::unarchive(
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &ok);
    // Only an archive the reader accepted is written again.
    if (ok) platform::KeyedArchiver::archivedData(root); // what was read can be written again
    return 0;
}
