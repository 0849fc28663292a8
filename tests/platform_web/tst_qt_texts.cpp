#include "platform/ui/QtTranslations.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/web/WebView.h"
#include "support/TestRegistry.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTranslator>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <cerrno>
#include <memory>

namespace {

QStringList actionTexts(const QMenu& menu) {
    QStringList out;
    for (const QAction* a : menu.actions())
        if (!a->isSeparator()) out << a->text();
    return out;
}

QStringList buttonTexts(const QWidget& dialog) {
    QStringList out;
    for (const QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        out << b->text();
    return out;
}

} // namespace

// What Qt itself draws in the app, beside its own Chinese texts: the menus of
// text fields, text views and web pages, and the buttons of the message and
// input boxes that the folder chooser and web pages open. With Qt's
// catalogues installed none of it is in English.
class QtTextsTest : public QObject {
    Q_OBJECT
    QList<QTranslator*> translators;

private slots:
    void initTestCase() {
        if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_zh_CN.qm"))
            QSKIP("Qt's Chinese catalogues (package qt6-translations-l10n) are not installed here: Qt's own "
                  "texts stay in English");
        translators = platform::installQtTranslations();
        QVERIFY(!translators.isEmpty());
    }
    void cleanupTestCase() {
        for (QTranslator* t : std::as_const(translators)) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }

    void qtsOwnTextsReadChinese_data() {
        QTest::addColumn<QString>("what");
        for (const char* what :
             {"text field menu", "text view menu", "web page menu", "message box", "input box"})
            QTest::newRow(what) << QString(what);
    }
    void qtsOwnTextsReadChinese() {
        QFETCH(QString, what);
        QStringList texts;
        if (what == "text field menu") {
            platform::TextField field;
            field.setText("猫");
            texts = actionTexts(*std::unique_ptr<QMenu>(field.createStandardContextMenu()));
        } else if (what == "text view menu") {
            platform::TextView view;
            view.setPlainText("猫");
            texts = actionTexts(*std::unique_ptr<QMenu>(view.createStandardContextMenu()));
        } else if (what == "web page menu") {
            if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                                   "/qtwebengine_zh_CN.qm"))
                QSKIP("the web engine's Chinese catalogue is not installed here");
            platform::WebView view;
            QWebEnginePage* page = view.engineView()->page();
            for (QWebEnginePage::WebAction a :
                 {QWebEnginePage::Back, QWebEnginePage::Forward, QWebEnginePage::Reload, QWebEnginePage::Copy,
                  QWebEnginePage::CopyLinkToClipboard, QWebEnginePage::SelectAll})
                texts << page->action(a)->text();
        } else if (what == "message box") {
            QMessageBox box(QMessageBox::Warning, "文件夹", "x", QMessageBox::Ok | QMessageBox::Cancel);
            texts = buttonTexts(box);
        } else {
            QInputDialog box;
            box.show();
            texts = buttonTexts(box);
            box.hide();
        }
        QVERIFY(texts.size() >= 2);
        for (const QString& text : std::as_const(texts)) {
            const bool chinese = std::any_of(text.begin(), text.end(),
                                             [](QChar c) { return c.script() == QChar::Script_Han; });
            QVERIFY2(chinese, qPrintable(QStringLiteral("\"%1\" is not in Chinese").arg(text)));
        }
    }

    // Qt's descriptions of errors go into the app's English log lines and
    // command-line messages (a lock file that cannot be removed, --args that
    // are no JSON): they stay in English.
    void errorDescriptionsStayInEnglish() {
        QCOMPARE(qt_error_string(EACCES), QStringLiteral("Permission denied"));
        QJsonParseError error;
        QJsonDocument::fromJson("{", &error);
        QCOMPARE(error.errorString(), QStringLiteral("unterminated object"));
    }
};

LUMORA_TEST(QtTextsTest)
#include "tst_qt_texts.moc"
