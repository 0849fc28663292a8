/*
 * Tests the feed painting card on its own: a cell placed on a bare screen, fed records measured
 * for the feed list, with a delegate that records each tap as kind:oid. The tests check how likers
 * and painter badges fill the five fixed slots, how tags in the text become links, what a like tap
 * does when signed in, and the banner header above the feed.
 */
#include "OriginalsTestKit.h"
#include "originals/LMROriginalPaintingCollectionViewCell.h"
#include "originals/PaintingSizes.h"
#include "platform/base/Geometry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/LMRBannerModel.h"
#include "shell/LMRCarouselView.h"
#include "shell/ScreenRegistry.h"
#include "support/Patience.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

using namespace originals_kit;

namespace {
// Records each delegate call in order, so a test can compare the whole sequence.
struct Taps : LMROriginalPaintingCollectionViewCellDelegate {
    QStringList calls;
    void tapLiked(LMROriginalPaintingCollectionViewCell* c) override {
        calls << "liked:" + c->oid().toString();
    }
    void tapAvatarImage(LMROriginalPaintingCollectionViewCell* c) override {
        calls << "avatar:" + c->oid().toString();
    }
    void tapLikedQuantityView(LMROriginalPaintingCollectionViewCell* c) override {
        calls << "count:" + c->oid().toString();
    }
};

// Measures the record for the feed list before it is shown, giving cardHeight in showCard the
// sizes it reads.
LMROriginalListModel record(const QJsonObject& o) {
    LMROriginalListModel item(o.toVariantMap());
    originals::measure(item, originals::PaintingList::Feed);
    return item;
}

// True for each of the five views that is shown.
QList<bool> shown(const std::array<platform::ImageView*, 5>& views) {
    QList<bool> out;
    for (auto* v : views)
        out << !v->isHidden();
    return out;
}
} // namespace

class PaintingCardTest : public QObject {
    Q_OBJECT
    std::unique_ptr<World> w;
    LMROriginalPaintingCollectionViewCell* cell = nullptr;
    Taps taps;

    // Sizes the cell after showing it: the screen width, and the card height of this record.
    void showCard(const LMROriginalListModel& item) {
        cell->showPainting(item, &taps);
        cell->setGeometry(0, 0, platform::Screen::width(), int(originals::cardHeight(item)));
        cell->show();
    }

private slots:
    void init() {
        w = std::make_unique<World>();
        w->showScreen();
        cell = new LMROriginalPaintingCollectionViewCell(w->screen->view());
        // Cleared here, since the Taps member outlives each test.
        taps.calls.clear();
    }
    void cleanup() { w.reset(); }

    void fiveLikersAtMostAndBadgesOnlyForPainters() {
        // Seven likers fill only the five slots.
        showCard(record(painting(1, "x", 7, 0, 7)));
        QCOMPARE(shown(cell->avatars), QList<bool>(5, true));
        // The first liker of the kit's paintings is a painter.
        QCOMPARE(shown(cell->avatarVIcons), (QList<bool>{true, false, false, false, false}));

        // A reused card keeps nothing of the painting before.
        showCard(record(painting(2, "y", 2, 1, 2)));
        QCOMPARE(shown(cell->avatars), (QList<bool>{true, true, false, false, false}));
        QCOMPARE(shown(cell->avatarVIcons), (QList<bool>{true, false, false, false, false}));
        QCOMPARE(cell->oid(), core::PaintingId(QString("2")));
        QVERIFY(cell->liked());
        QCOMPARE(cell->likedQuantityLabel->text(), QString("+2"));

        QJsonObject noPainters = painting(3, "z", 0, 0, 0);
        // Two likers, neither a painter; the empty object still takes a slot.
        noPainters["likedUsers"] = QJsonArray{QJsonObject{{"avatar", "x"}, {"role", "user"}}, QJsonObject{}};
        showCard(record(noPainters));
        QCOMPARE(shown(cell->avatars), (QList<bool>{true, true, false, false, false}));
        QCOMPARE(shown(cell->avatarVIcons), QList<bool>(5, false));
        QVERIFY(!cell->liked());
        QCOMPARE(cell->likedQuantityLabel->text(), QString("+0"));
    }

    void theTextLinksItsTags() {
        // Both half-width # pairs and full-width ＃ pairs become links. The repeated #画作# is
        // compared as a set.
        showCard(record(painting(1, "春日 #画作# 与 ＃风景＃ 又 #画作#")));
        const QStringList links = cell->descriptionLabel->linkPayloads();
        QCOMPARE(QSet<QString>(links.begin(), links.end()), (QSet<QString>{"#画作#", "＃风景＃"}));
        QSignalSpy tapped(cell, &LMROriginalPaintingCollectionViewCell::linkTapped);
        // A link tap in the label comes out of the cell's own linkTapped, with the same text.
        emit cell->descriptionLabel->linkTapped("＃风景＃");
        QCOMPARE(tapped.value(0).value(0).toString(), QString("＃风景＃"));
    }

    void signedInALikeTapTellsTheListAndSpringsTheHeart() {
        kit::World::signIn("AK-CARD");
        showCard(record(painting(4)));
        cell->tapLiked();
        QCOMPARE(taps.calls, QStringList{"liked:4"});
        QVERIFY(!w->nav->presentedViewController());
        // The heart springs for more than 650 ms and less than 710 ms, then ends at scale 1.
        QVERIFY(platform::ViewAnimation::isAnimating(cell->likedImageView));
        platform::Scheduler::instance().advance(650);
        QVERIFY(platform::ViewAnimation::isAnimating(cell->likedImageView));
        platform::Scheduler::instance().advance(60);
        QVERIFY(!platform::ViewAnimation::isAnimating(cell->likedImageView));
        QCOMPARE(platform::scale(cell->likedImageView), 1.0);
    }

    void avatarAndCountTapsGoToTheList() {
        showCard(record(painting(5)));
        cell->tapAvatarImage();
        cell->tapLikedQuantityView();
        QCOMPARE(taps.calls, (QStringList{"avatar:5", "count:5"}));
    }

    void theHeaderShowsBannersOnlyWhenThereAreSome() {
        LMROriginalPaintingCollectionHeaderView header;
        QList<platform::CodablePtr> banners;
        for (int i = 1; i <= 3; ++i)
            banners << std::make_shared<LMRBannerModel>(
                QVariantMap{{"type", i}, {"id", i}, {"coverImage", "c.jpg"}, {"attr", "x"}});
        // With three banners, the carousel sits 8 below the top and is one fifth of the width
        // high, which is 75 at 375.
        header.setBannerData(banners);
        const int width = platform::Screen::width();
        QCOMPARE(header.carouselView()->geometry(), QRect(0, 8, width, width / 5));
        QCOMPARE(header.carouselView()->itemSize(), QSize(width, width / 5));
        QCOMPARE(header.carouselView()->carouseData().size(), 3);
        QCOMPARE(header.carouselView()->dataType(), int(LMRCarouselDataBanner));

        // An empty list clears the stored banners but leaves the carousel's data and frame as they
        // were.
        header.setBannerData({});
        QVERIFY(header.bannerData().isEmpty());
        QCOMPARE(header.carouselView()->carouseData().size(), 3);
        QCOMPARE(header.carouselView()->geometry(), QRect(0, 8, width, width / 5));
    }

    void screenshot() {
        kit::World::signIn("AK-CARD");
        showCard(record(painting(6, "午后的猫 #猫# 窗边的光 ＃日常＃ 画了一个下午，欢迎评论", 12, 1, 7)));
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Waits for the picture, the avatar and the fifth liker to load.
                return !cell->originalPainting->image().isNull() && !cell->avatarImage->isLoading() &&
                       !cell->avatars[4]->isLoading();
            },
            testsupport::kPatienceMs));
        testsupport::saveScreenshot(cell, "painting-card");
    }
};

LUMORA_TEST(PaintingCardTest)
#include "tst_painting_card.moc"
