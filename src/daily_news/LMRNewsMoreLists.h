#pragma once

#include "LMRNewsRecords.h"
#include "platform/CollectionView.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/RefreshControl.h"
#include "platform/View.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/ListHost.h"

#include <QFont>
#include <QPointer>

class LMRNewsCarouselModel;

// The two lists of the more-news screen, both over GET /news/more by
// category: recent news and featured topics. Each shows its cached articles
// at once, then asks for its first page; later pages go by the id and time of
// the last article held, a pull far beyond the top asks for the first page
// again, and an empty first page empties the list and its cache. A tap opens
// the article in its category's colour.
class LMRNewsMoreCollectionView : public platform::CollectionView,
                                  public platform::CollectionViewDataSource,
                                  public platform::CollectionViewDelegate {
    Q_OBJECT
public:
    static const QString kFooter;

    using platform::CollectionView::cellForItemAtIndexPath;
    using platform::CollectionView::reloadData;
    using platform::ListViewBase::numberOfItemsInSection;

    QString category() const { return m_category; }
    const QList<LMRNewsMoreListModelPtr>& articles() const { return m_articles.items(); }
    LoadState requestStatus() const { return m_articles.status(); }
    bool noMore() const { return m_articles.noMore(); }
    platform::RefreshControl* refreshControl() const { return m_articles.refreshControl(); }
    LMRLoadingFooterCollectionReusableView* footerView() const {
        return qobject_cast<LMRLoadingFooterCollectionReusableView*>(m_articles.footer());
    }

    void fetchPageDataByCache();
    void loadPage(bool next) { m_articles.load(next); }

    int numberOfItemsInSection(platform::CollectionView* collectionView, int section) override;
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView* collectionView, platform::ElementKind kind,
                                const platform::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(platform::CollectionView* collectionView,
                                  const platform::IndexPath& indexPath) override;

protected:
    LMRNewsMoreCollectionView(platform::CollectionViewLayout* layout, const QString& category,
                              const QString& cacheKey, const QMarginsF& inset, QWidget* parent);
    // Cache first, then the first page; the derived list calls it once its
    // cells are registered.
    void start();
    LMRNewsMoreListModelPtr articleAt(int index) const { return m_articles.at(index); }

private:
    QString m_category;
    QString m_cacheKey;
    shell::ListHost<LMRNewsMoreListModel> m_articles;
};

namespace daily {
// A cover filling the cell, rounded, with a white title on a dark strip
// across its foot.
class CoverTitleCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    struct Look {
        int cornerRadius;
        QFont font;
        int stripHeight;
        int titleInset; // left and right of the title, inside the strip
    };
    CoverTitleCell(const Look& look, QWidget* parent);
    platform::ImageView* coverImage() const { return m_coverImage; }
    platform::Label* nameLabel() const { return m_nameLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Look m_look;
    QPointer<platform::ImageView> m_coverImage;
    QPointer<platform::View> m_shade;
    QPointer<platform::Label> m_nameLabel;
};
} // namespace daily

// The large article card of the recent list: cover and white title.
class LMRRecentNewsCollectionViewOneCell : public daily::CoverTitleCell {
    Q_OBJECT
public:
    explicit LMRRecentNewsCollectionViewOneCell(QWidget* parent = nullptr);
};

// The small article row of the recent list: cover, title and how long ago.
class LMRRecentNewsCollectionViewTwoCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    explicit LMRRecentNewsCollectionViewTwoCell(QWidget* parent = nullptr);
    platform::ImageView* coverImage() const { return m_coverImage; }
    platform::Label* titleLabel() const { return m_titleLabel; }
    platform::Label* timeLabel() const { return m_timeLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<platform::ImageView> m_coverImage;
    QPointer<platform::Label> m_titleLabel;
    QPointer<platform::Label> m_timeLabel;
};

// A tile of the featured topics (and of the game tab's topics): cover and
// white title.
class LMRWonderfulTopicCollectionViewCell : public daily::CoverTitleCell {
    Q_OBJECT
public:
    explicit LMRWonderfulTopicCollectionViewCell(QWidget* parent = nullptr);
};

class LMRRecentNewsCollectionViewFlowLayout : public platform::CollectionViewFlowLayout {
public:
    LMRRecentNewsCollectionViewFlowLayout();
};

// With the list's own values (two tiles a row) or, for a reuser that sets its
// own sizes, none.
class LMRWonderfulTopicCollectionViewFlowLayout : public platform::CollectionViewFlowLayout {
public:
    explicit LMRWonderfulTopicCollectionViewFlowLayout(bool listValues = false);
};

// Rows 0, 4, 8 … are cards (W − 20) ÷ 71 × 30 high, the others 67 pt rows.
class LMRRecentNewsCollectionView : public LMRNewsMoreCollectionView {
    Q_OBJECT
public:
    static const QString kOneCell;
    static const QString kTwoCell;
    explicit LMRRecentNewsCollectionView(QWidget* parent = nullptr);
    using platform::CollectionView::cellForItemAtIndexPath;

    static QSizeF itemSize(int item, qreal screenWidth);

    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
    std::optional<QSizeF> sizeForItemAtIndexPath(platform::CollectionView* collectionView,
                                                 const platform::IndexPath& indexPath) override;
};

class LMRWonderfulTopicCollectionView : public LMRNewsMoreCollectionView {
    Q_OBJECT
public:
    static const QString kCell;
    explicit LMRWonderfulTopicCollectionView(QWidget* parent = nullptr);
    using platform::CollectionView::cellForItemAtIndexPath;

    static QSizeF tileSize(qreal screenWidth);

    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
};

// A card showing one carousel slide over a soft shadow; a tap opens the slide
// as the carousels do.
class LMRNewsCarouselView : public platform::View {
    Q_OBJECT
public:
    explicit LMRNewsCarouselView(const QRect& frame, QWidget* parent = nullptr);

    std::shared_ptr<LMRNewsCarouselModel> model() const { return m_model; }
    void setModel(const std::shared_ptr<LMRNewsCarouselModel>& model);
    void tapImageView();

    platform::ImageView* pictureView() const { return m_picture; }
    platform::ImageView* shadowView() const { return m_shadow; }

private:
    std::shared_ptr<LMRNewsCarouselModel> m_model;
    QPointer<platform::ImageView> m_picture;
    QPointer<platform::ImageView> m_shadow;
};
