#pragma once

#include "AlbumListView.h"
#include "LMRSearchResultListModel.h"

class LMRSearchTagViewController;

namespace platform {
class ImageView;
class Label;
} // namespace platform

// One card a line.
class LMRSearchResultListFlowLayout : public platform::CollectionViewFlowLayout {
public:
    LMRSearchResultListFlowLayout();
};

class LMRSearchResultListCollectionViewCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    static constexpr const char* ReuseIdentifier = "lmrCell";

    explicit LMRSearchResultListCollectionViewCell(QWidget* parent = nullptr);

    LMRSearchResultListModelPtr searchModel() const { return m_searchModel; }
    void setSearchModel(const LMRSearchResultListModelPtr& model);
    platform::Label* titleLabel() const { return m_titleLabel; }
    platform::ImageView* coverImage() const { return m_coverImage; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    LMRSearchResultListModelPtr m_searchModel;
    platform::ImageView* m_coverImage;
    platform::Label* m_titleLabel;
};

// The albums of a theme or of a search, page by page (a theme's from the API
// host, a search's from the web host); a tap opens the album viewer. Theme
// lists show a header whose search bar searches inside the theme.
class LMRSearchResultListCollectionView : public pictures::AlbumList<LMRSearchResultListModel> {
    Q_OBJECT
public:
    explicit LMRSearchResultListCollectionView(QWidget* parent = nullptr);
    using platform::CollectionView::cellForItemAtIndexPath;

    const QList<LMRSearchResultListModelPtr>& pictureData() const { return albums(); }
    QString keywork() const { return m_keywork; }
    QString tid() const { return m_tid; }
    QString searchType() const { return m_searchType; }
    // Before search().
    void setSearchType(const QString& type) { m_searchType = type; }

    // Empty the list and load the first page of a theme or a search.
    void themePicture(const QString& tid);
    void search(const QString& keyword);

    // A search inside the theme shown, on a new screen.
    void searchBarSearchButtonClicked() override;

    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(platform::CollectionView* collectionView,
                                  const platform::IndexPath& indexPath) override;

protected:
    // The artbook list: its own cells, layout and footer, raw theme replies.
    LMRSearchResultListCollectionView(Look look, platform::CollectionViewFlowLayout* layout,
                                      bool rawThemeReplies, QWidget* parent);
    shell::ListPaging::Request pageRequest() const override;
    QString searchPlaceholder() const override;
    // Sets up the screen a header search opens, before its push.
    virtual void configureSearchScreen(LMRSearchTagViewController* screen);

private:
    void loadFirst(bool withHeader);

    bool m_rawThemeReplies = false;
    QString m_keywork;
    QString m_tid;
    QString m_searchType;
};
