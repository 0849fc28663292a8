#pragma once

#include "LMRUserOriginalInfoViewController.h"
#include "OriginalsRecords.h"
#include "community/CommentBar.h"
#include "community/CommentCells.h"
#include "community/CommentThread.h"
#include "core/ReactionStore.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"

#include <QPointer>
#include <array>

class LMROriginalAlbumDetailSubCollection;
namespace platform {
class Button;
class ImageView;
class Label;
class View;
} // namespace platform

// A comment row of an album: the shared comment row without a body below
// its text.
class LMROriginalAlbumDetailCollectionViewCell : public community::CommentCellBase {
    Q_OBJECT
public:
    static const QString Identifier;
    explicit LMROriginalAlbumDetailCollectionViewCell(QWidget* parent = nullptr);
};

// The head of an album: the painter's avatar, the text and date, the like
// toggle with its count, up to five avatars of users who liked it, a delete
// for the painter, and the album's picture grid. Without a record its
// controls do nothing.
class LMROriginalAlbumDetailCollectionHeader : public platform::CollectionReusableView {
    Q_OBJECT
public:
    static constexpr int kLikerSlots = 5;
    static constexpr int kDeleteAlertTag = 1000;

    // Where the painter's delete goes. There is no such request yet: while
    // the path is empty a delete sends nothing and ends as failed.
    static QString deletePath();
    static void setDeletePath(const QString& path);

    explicit LMROriginalAlbumDetailCollectionHeader(QWidget* parent = nullptr);

    void setOriginalDetailModel(const LMROriginalDetailModelPtr& model);
    LMROriginalDetailModelPtr originalDetailModel() const { return m_model; }
    const core::PaintingId& oid() const { return m_oid; }
    bool albumLiked() const { return m_liked; }

    void likeBtnClick();
    void deleteBtnClick();
    void avatarImageTap();

    int likerWidth(int slot) const { return m_likerWidth[slot]; }
    int likerSpace(int slot) const { return m_likerSpace[slot]; }
    int collectionViewConstraintHeight() const { return m_gridHeight; }

    platform::ImageView* avatarImage = nullptr;
    platform::View* likeCountBackView = nullptr;
    platform::Label* likeCountLabel = nullptr;
    std::array<platform::ImageView*, kLikerSlots> avatars{};
    platform::Label* desLabel = nullptr;
    platform::Label* dateLabel = nullptr;
    platform::Button* likeBtn = nullptr;
    platform::Button* deleteBtn = nullptr;
    LMROriginalAlbumDetailSubCollection* collectionView = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showLike(const reactions::State& like);
    void deleteAlbum();
    void layoutSubviews();

    LMROriginalDetailModelPtr m_model;
    core::PaintingId m_oid;
    bool m_liked = false;
    int m_gridHeight = 0;
    std::array<int, kLikerSlots> m_likerWidth{};
    std::array<int, kLikerSlots> m_likerSpace{};
};

// The album's list: the header (W × 900), its comments (none are loaded)
// and the footer.
class LMROriginalAlbumDetailCollectionView : public platform::CollectionView,
                                             public platform::CollectionViewDataSource,
                                             public platform::CollectionViewDelegate {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 900;
    static constexpr int kRowHeight = 100;
    static constexpr int kMenuOffset = 25;

    explicit LMROriginalAlbumDetailCollectionView(QWidget* parent = nullptr);
    using platform::CollectionView::cellForItemAtIndexPath;

    const QList<LMRCommentModelPtr>& commentData() const { return m_commentData; }
    LMROriginalAlbumDetailCollectionHeader* headerView() const { return m_headerView; }
    LMRLoadingFooterCollectionReusableView* footerView() const { return m_footerView; }

    // A long press on a row: "复制" and "举报" 25 pt below it (they do nothing).
    void longPress(LMROriginalAlbumDetailCollectionViewCell* cell);
    QString copyCommentString() const { return m_copyCommentString; }
    core::CommentId reportCommentID() const { return m_reportCommentID; }

protected:
    int numberOfItemsInSection(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView* collectionView, platform::ElementKind kind,
                                const platform::IndexPath& indexPath) override;
    std::optional<QSizeF> sizeForItemAtIndexPath(platform::CollectionView* collectionView,
                                                 const platform::IndexPath& indexPath) override;
    std::optional<QSizeF> referenceSizeForHeaderInSection(platform::CollectionView* collectionView,
                                                          int section) override;

private:
    QList<LMRCommentModelPtr> m_commentData;
    QPointer<LMROriginalAlbumDetailCollectionViewCell> m_longTapCell;
    QString m_copyCommentString;
    core::CommentId m_reportCommentID;
    QPointer<LMRLoadingFooterCollectionReusableView> m_footerView;
    QPointer<LMROriginalAlbumDetailCollectionHeader> m_headerView;
};

// One original album: a placeholder that loads nothing. The comment bar is
// in place (hidden) and sends to the album when it is shown.
class LMROriginalAlbumDetailViewController : public platform::ViewController, public LMRPaintingPidReceiver {
    Q_OBJECT
public:
    static const QString kShareTitleFormat;

    explicit LMROriginalAlbumDetailViewController(QObject* parent = nullptr);

    const core::OriginalAlbumId& pid() const { return m_pid; }
    void setPid(const core::OriginalAlbumId& pid);
    // The painter page opened from this album hands a painting back; it is
    // kept, as the album's number, and nothing more is done with it.
    void setPid(const core::PaintingId& pid) override;
    LMROriginalDetailModelPtr originalDetailModel() const { return m_model; }
    void setOriginalDetailModel(const LMROriginalDetailModelPtr& model) { m_model = model; }

    LMROriginalAlbumDetailCollectionView* albumDetailCollectionView() const { return m_list; }
    community::CommentBar* commentBar() const { return m_bar; }
    community::CommentThread* thread() const { return m_thread; }

    void sendTap();
    void shareTap();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    core::OriginalAlbumId m_pid;
    LMROriginalDetailModelPtr m_model;
    community::CommentThread* m_thread = nullptr;
    QPointer<LMROriginalAlbumDetailCollectionView> m_list;
    QPointer<community::CommentBar> m_bar;
};
