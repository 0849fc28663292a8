#pragma once

#include "LMRDownloadListModel.h"
#include "LMRLikedModel.h"
#include "LMRPhotoDetailModel.h"
#include "LMRPhotoListModel.h"
#include "core/ReactionStore.h"
#include "photobrowser/XJPhotoBrowser.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "shell/Routes.h"

#include <QList>
#include <QPointer>
#include <QString>

namespace platform {
class View;
struct Notification;
} // namespace platform

// One picture album: a grid of thumbnails over a top bar (like, download,
// delete, resume, progress, cloud drive, info), pages one by one from the
// grid. Loaded from /picture/imageList, or, for a downloaded album, built
// from its files without a request. The opener sets the album id and, where
// it has them, the card, the download record and the guess-reward flag, then
// pushes the screen.
class LMRPhotoBrowserViewController : public XJPhotoBrowser, public XJPhotoBrowserDelegate {
    Q_OBJECT
public:
    static constexpr double kRequestTimeout = 30;
    static constexpr int kTopBarHeight = 50;
    // What the cover over the grid says while the album loads.
    static const QString kLoadingText;

    explicit LMRPhotoBrowserViewController(QObject* parent = nullptr);
    ~LMRPhotoBrowserViewController() override;

    // The viewer of an album: by id with the caller's card, or kept on the
    // device, or of a guess game. Other subsystems reach it through the route.
    static LMRPhotoBrowserViewController* make(const shell::routes::AlbumViewer& album);
    static platform::ViewController* makeFromArgs(const QVariantMap& args);

    const core::AlbumId& dataID() const { return m_dataID; }
    void setDataID(const core::AlbumId& dataID) { m_dataID = dataID; }
    LMRPhotoListModelPtr listModel() const { return m_listModel; }
    void setListModel(const LMRPhotoListModelPtr& model) { m_listModel = model; }
    LMRDownloadListModelPtr downloadModel() const { return m_downloadModel; }
    // Offline viewing: once the view is loaded the pages are built at once.
    void setDownloadModel(const LMRDownloadListModelPtr& model);
    bool guessCollection() const { return m_guessCollection; }
    void setGuessCollection(bool on) { m_guessCollection = on; }

    LMRPhotoDetailModelPtr detailModel() const { return m_detailModel; }
    void setDetailModel(const LMRPhotoDetailModelPtr& model);
    QList<XJPhoto::Ptr> photos() const { return m_photos; }
    QList<XJPhoto::Ptr> thumbs() const { return m_thumbs; }
    LMRDownloadListModelPtr myDownloadModel() const { return m_myDownloadModel; }
    LMRLikedModelPtr likedModel() const { return m_likedModel; }

    // The browser's data source.
    using XJPhotoBrowser::photoAtIndex;
    using XJPhotoBrowser::thumbPhotoAtIndex;
    std::size_t numberOfPhotosInPhotoBrowser(XJPhotoBrowser* photoBrowser) override;
    XJPhoto::Ptr photoAtIndex(XJPhotoBrowser* photoBrowser, std::size_t index) override;
    bool respondsToThumbPhotoAtIndex() const override { return true; }
    XJPhoto::Ptr thumbPhotoAtIndex(XJPhotoBrowser* photoBrowser, std::size_t index) override;
    void actionButtonPressedForPhotoAtIndex(XJPhotoBrowser* photoBrowser, std::size_t index) override;

    using XJPhotoBrowser::showGrid;
    void showGrid(bool animated) override;
    void hideGrid() override;

    void loadDataWithImageID();
    void loadDataWithModel();
    void handleDownloadBtn();
    void handleLikedBtn();
    // What the heart shows when nothing newer is known, and the heart itself.
    reactions::State shownLike() const;
    void showLike(bool liked);

    void downloadTap();
    void likedTap();
    void deleteTap();
    void redownloadTap();
    void panTap();
    void exclamationTap();
    void shareTap();
    void singleDownloadTap();
    void handleDownloadProgress(const platform::Notification& notification);
    void handleDownloadDone(const platform::Notification& notification);

    // The parts of the screen, for the tests.
    platform::View* topView() const { return m_topView; }
    platform::Button* downloadBtn() const { return m_downloadBtn; }
    platform::Button* likedBtn() const { return m_likedBtn; }
    platform::Button* deleteBtn() const { return m_deleteBtn; }
    platform::Button* redownloadBtn() const { return m_redownloadBtn; }
    platform::Label* progressLabel() const { return m_progressLabel; }
    platform::Button* panBtn() const { return m_panBtn; }
    platform::Button* exclamationBtn() const { return m_exclamationBtn; }
    QWidget* loadingView() const { return m_loadingView; }
    // The cover's text: loading, or why the album did not come.
    platform::Label* loadingLabel() const { return m_loadingLabel; }
    platform::BarButtonItem* shareItem() const { return m_shareItem; }
    platform::BarButtonItem* downloadItem() const { return m_downloadItem; }
    QString shareText() const { return m_shareText; }
    const core::AlbumId& sharePhotoID() const { return m_sharePhotoID; }

    // The share link of an album on the maker's site.
    static QString shareLink(const core::AlbumId& albumId);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void buildTopBar();
    void buildOfflinePages();
    void setPages(const QList<XJPhoto::Ptr>& photos, const QList<XJPhoto::Ptr>& thumbs);
    void applyBrowserOptions();
    void showTopBarDownloading();
    void removeLoadingView();
    void placeTopBar();
    void addTopBar();
    void putRightItems();
    QString shownTitle() const;
    static QString webURL(const XJPhoto::Ptr& photo);
    // The page's web address up to its first "?".
    static QString bareURL(const XJPhoto::Ptr& photo);

    core::AlbumId m_dataID;
    LMRPhotoListModelPtr m_listModel;
    LMRDownloadListModelPtr m_downloadModel;
    bool m_guessCollection = false;
    LMRPhotoDetailModelPtr m_detailModel;
    QList<XJPhoto::Ptr> m_photos;
    QList<XJPhoto::Ptr> m_thumbs;
    LMRDownloadListModelPtr m_myDownloadModel;
    LMRLikedModelPtr m_likedModel;
    QString m_shareText;
    core::AlbumId m_sharePhotoID;
    XJPhoto::Ptr m_saveSDPhoto;
    QString m_saveHDImageURL;
    QList<platform::BarButtonItem*> m_rightItems;
    QPointer<platform::BarButtonItem> m_shareItem;
    QPointer<platform::BarButtonItem> m_downloadItem;

    QPointer<platform::View> m_topView;
    QPointer<platform::Button> m_downloadBtn, m_likedBtn, m_deleteBtn, m_redownloadBtn, m_panBtn,
        m_exclamationBtn;
    QPointer<platform::Label> m_progressLabel;
    QPointer<QWidget> m_loadingView;
    QPointer<platform::Label> m_loadingLabel;
};
