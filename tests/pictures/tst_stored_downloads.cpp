#include "DownloadKit.h"

#include "support/TestRegistry.h"

#include <QRegularExpression>

using downloadkit::World;

// The download list as start-up finds it in the cache file.
class StoredDownloadListTest : public QObject {
    Q_OBJECT
private slots:
    // A record of more than 5,000 pages counts as damaged: the list is kept
    // aside rather than loaded, and the save at close does not replace it.
    void aRecordOverThePageLimitIsKeptNotLoaded_data() {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<bool>("loads");
        QTest::newRow("5,000 pages") << 4999 << true;
        QTest::newRow("5,001 pages") << 5000 << false;
    }
    void aRecordOverThePageLimitIsKeptNotLoaded() {
        QFETCH(int, pictures);
        QFETCH(bool, loads);
        World w;
        downloadkit::Album a;
        a.id = "1";
        a.fileName = "album_1";
        a.cover = "http://127.0.0.1:9/c.jpg";
        for (int i = 0; i < pictures; ++i)
            a.images << QStringLiteral("http://127.0.0.1:9/%1.jpg").arg(i);
        QVERIFY(CacheManager::saveRecords(
            QList<LMRDownloadListModelPtr>{std::make_shared<LMRDownloadListModel>(a.json())},
            LMRConstant::KeyDownloadList));
        const QByteArray stored = CacheManager::valueForKey(LMRConstant::KeyDownloadList).toByteArray();

        if (!loads)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("KeyDownloadList does not decode; kept as"));
        LMRConfigManager::prepareData();
        QCOMPARE(LMRDownloadManager::records().size(), loads ? 1 : 0);
        LMRDownloadManager::handleDownloadList(); // the save at close
        const QStringList kept =
            CacheManager::allValue().keys().filter(QRegularExpression("^KeyDownloadList\\.damaged-\\d+$"));
        QCOMPARE(kept.size(), loads ? 0 : 1);
        if (!loads) QCOMPARE(CacheManager::valueForKey(kept.first()).toByteArray(), stored);
    }
};

LUMORA_TEST(StoredDownloadListTest)
#include "tst_stored_downloads.moc"
