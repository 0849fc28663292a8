#include "platform/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform {

namespace {
// Qt's descriptions of errors (a system call's, a JSON text's) stay as Qt
// writes them: the application puts them only into its log lines and its
// command-line messages, which are in English, never on screen.
class ScreenTextTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        for (const char* kept : {"QIODevice", "QJsonParseError"})
            if (qstrcmp(context, kept) == 0) return {};
        return QTranslator::translate(context, sourceText, disambiguation, n);
    }
};
} // namespace

QList<QTranslator*> installQtTranslations() {
    QList<QTranslator*> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return installed;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString& catalogue : {QStringLiteral("qtbase_zh_CN"), QStringLiteral("qtwebengine_zh_CN")}) {
        auto* translator = new ScreenTextTranslator(app);
        if (translator->load(catalogue, folder) && QCoreApplication::installTranslator(translator))
            installed << translator;
        else
            delete translator;
    }
    return installed;
}

} // namespace platform
