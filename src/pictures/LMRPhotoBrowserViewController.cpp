/*
 * Shows one album in a photo browser, in two modes. In the online mode a grid of placeholders,
 * sized by the card's count, shows first. The album detail fetch then replaces the pages, shows
 * the grid, attaches the top bar and removes the loading cover. In the offline mode, a download
 * record supplies file pages at once and no fetch is made. The bottom bar carries the like button,
 * one of download, delete, continue or a progress label, and the cloud-drive and info buttons,
 * driven by the detail, the download record and download notifications. Likes go through the
 * reaction store and LMRPhotoAlbumHelper. Share and save read the browser's current page.
 */
#include "LMRPhotoBrowserViewController.h"

#include "LMRDownloadManager.h"
#include "LMRPhotoAlbumHelper.h"
#include "PanLink.h"
#include "PicturesRequests.h"
#include "core/Coerce.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "core/Session.h"
#include "platform/base/Configuration.h"
#include "platform/base/DeviceIdentifier.h"
#include "platform/base/Images.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "shell/ActionFeedback.h"
#include "shell/Function.h"
#include "shell/LMRAnalysisWebView.h"
#include "shell/LMRAnimateHelper.h"
#include "shell/LMRSavePictureAlertView.h"
#include "shell/LMRSharedView.h"
#include "shell/LMRTipView.h"
#include "shell/Palette.h"
#include "shell/UiKit.h"

#include <QUrl>

// Shown on the cover until the album arrives; a failed load replaces it with the error text.
const QString LMRPhotoBrowserViewController::kLoadingText = QStringLiteral("加载中...");

namespace {
// The image drawn for every page before the album's addresses are known.
const QString kPlaceholder = QStringLiteral("browser-placeholder");

// The type goes straight to cutPhotoWithURL: the loader passes 0 for the cover thumbnail, 1 for
// other thumbnails and 4 for full pages.
XJPhoto::Ptr photoFromURL(const QString& url, int type) {
    return XJPhoto::photoWithURL(QUrl(Function::cutPhotoWithURL(url, type)));
}

} // namespace

// The watched id is read through a lambda each time, so the id set by make after construction is
// the one followed.
LMRPhotoBrowserViewController::LMRPhotoBrowserViewController(QObject* parent) : XJPhotoBrowser(parent) {
    // A like given to this album elsewhere (a card, the liked screen) shows here.
    reactions::Store::shared().watch<core::AlbumKind>(
        this, [this] { return m_dataID; }, [this](const reactions::State& state) { showLike(state.liked); });
}

LMRPhotoBrowserViewController::~LMRPhotoBrowserViewController() {
    // Drops the download observers added in viewDidLoad, whose lambdas capture this.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

LMRPhotoBrowserViewController* LMRPhotoBrowserViewController::make(const shell::routes::AlbumViewer& album) {
    auto* viewer = new LMRPhotoBrowserViewController;
    viewer->setDataID(album.dataID);
    // The card and the download record arrive untyped; a card of another type leaves m_listModel
    // null, and the record is only set when it is a download record.
    viewer->setListModel(std::dynamic_pointer_cast<LMRPhotoListModel>(album.card));
    if (auto record = std::dynamic_pointer_cast<LMRDownloadListModel>(album.downloadRecord))
        viewer->setDownloadModel(record);
    viewer->setGuessCollection(album.guessCollection);
    return viewer;
}

platform::ViewController* LMRPhotoBrowserViewController::makeFromArgs(const QVariantMap& args) {
    return make(shell::routes::AlbumViewer::from(args));
}

// ---------------------------------------------------------------------------
// Life cycle

void LMRPhotoBrowserViewController::viewDidLoad() {
    XJPhotoBrowser::viewDidLoad();
    // Shown again in case a screen below hid the navigation bar.
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, true);
    applyBrowserOptions();
    // The browser then asks this controller for the page count and pictures through the delegate
    // methods below.
    setDelegate(this);

    buildTopBar();
    // A download record means offline pages from files, with no server request.
    if (m_downloadModel) {
        setTitle(m_downloadModel->title);
        buildOfflinePages();
    } else {
        // The placeholder count comes from the card and is clamped at 0, so a card with count "12"
        // gives 12 photo and thumbnail pairs, and no card gives an empty grid.
        const qint64 n = m_listModel ? qMax<qint64>(0, coerce::toInt(m_listModel->count)) : 0;
        QList<XJPhoto::Ptr> photos, thumbs;
        const QImage placeholder = platform::Images::named(kPlaceholder);
        for (qint64 i = 0; i < n; ++i) {
            thumbs.append(XJPhoto::photoWithImage(placeholder));
            photos.append(XJPhoto::photoWithImage(placeholder));
        }
        setPages(photos, thumbs);
        // The base version is called so this override's right items and title update are skipped;
        // the title is set just after.
        XJPhotoBrowser::showGrid(false);
        setTitle(m_listModel ? m_listModel->title : QString());
        // Fetches the real album; the placeholders stay until it answers.
        loadDataWithImageID();
    }

    auto& center = platform::NotificationCenter::defaultCenter();
    // These notifications arrive for every album; each handler filters by this album's id.
    center.addObserver(this, QString::fromLatin1(LMRConstant::NotificationNameDownloading),
                       [this](const platform::Notification& n) { handleDownloadProgress(n); });
    center.addObserver(this, QString::fromLatin1(LMRConstant::NotificationNameDownloadDone),
                       [this](const platform::Notification& n) { handleDownloadDone(n); });

    // A page view of this album: the endpoint address with the id right after it.
    LMRAnalysisWebView::addTo(view(), QStringLiteral("%1%2?dk=%3&ak=%4")
                                          .arg(LMRConstant::URLPictureImageList(), m_dataID.toString(),
                                               platform::DeviceIdentifier::value(), QString()));

    // Keeps the loading cover above the pages that were added since it was built.
    if (m_loadingView) m_loadingView->raise();
}

void LMRPhotoBrowserViewController::viewWillAppear(bool animated) {
    XJPhotoBrowser::viewWillAppear(animated);
    m_rightItems.clear();
    // Right items are rebuilt on every appearance: the old share item is deleted and a new one is
    // made only when the album is not a guess collection.
    if (!m_guessCollection) {
        delete m_shareItem;
        m_shareItem = new platform::BarButtonItem(
            platform::Images::named(QStringLiteral("shared-icon-blue")), [this] { shareTap(); }, this);
        m_rightItems.append(m_shareItem);
    }
    // The browser has just emptied the bar, and coming back (from the sign-in
    // screen, another tab or a screen above) brings no showGrid or hideGrid
    // that would fill it again.
    putRightItems();
}

void LMRPhotoBrowserViewController::viewDidLayoutSubviews() {
    XJPhotoBrowser::viewDidLayoutSubviews();
    placeTopBar();
    if (m_loadingView) m_loadingView->setGeometry(view()->rect());
}

// Also run again by loadDataWithModel before offline pages are shown.
void LMRPhotoBrowserViewController::applyBrowserOptions() {
    setDisplayActionButton(false);
    setDisplayNavArrows(false);
    setDisplaySelectionButtons(false);
    setAlwaysShowControls(false);
    setZoomPhotosToFill(true);
    setEnableGrid(true);
    setStartOnGrid(false);
    setEnableSwipeToDismiss(true);
    setCurrentPhotoIndex(0);
}

// The bottom bar is built once: like at x 15, four alternatives sharing the 70–160 slot, cloud
// drive at 230 and info at 300. Only the download button starts visible in the shared slot;
// handleDownloadBtn chooses among the others.
void LMRPhotoBrowserViewController::buildTopBar() {
    auto* bar = new platform::View;
    bar->setBackgroundColor(palette::ToolbarShade);
    m_likedBtn = new platform::Button(bar);
    m_likedBtn->setImage(platform::Images::named(QStringLiteral("liked-gray-big")));
    m_downloadBtn = shell::button({.parent = bar, .title = QStringLiteral("下载"), .titleColour = Qt::white});
    m_deleteBtn = shell::button({.parent = bar, .title = QStringLiteral("删除"), .titleColour = Qt::white});
    m_redownloadBtn =
        shell::button({.parent = bar, .title = QStringLiteral("继续下载"), .titleColour = Qt::white});
    m_panBtn = shell::button({.parent = bar, .title = QStringLiteral("网盘"), .titleColour = Qt::white});
    m_exclamationBtn =
        shell::button({.parent = bar, .title = QStringLiteral("说明"), .titleColour = Qt::white});
    m_progressLabel = new platform::Label(bar);
    m_progressLabel->setTextColor(Qt::white);
    m_progressLabel->setAlignment(Qt::AlignCenter);

    m_likedBtn->setGeometry(15, 5, 40, 40);
    m_downloadBtn->setGeometry(70, 5, 90, 40);
    m_deleteBtn->setGeometry(70, 5, 90, 40);
    m_redownloadBtn->setGeometry(70, 5, 90, 40);
    m_progressLabel->setGeometry(70, 5, 90, 40);
    m_panBtn->setGeometry(230, 5, 60, 40);
    m_exclamationBtn->setGeometry(300, 5, 60, 40);
    for (QWidget* hidden : std::initializer_list<QWidget*>{m_deleteBtn, m_redownloadBtn, m_progressLabel,
                                                           m_panBtn, m_exclamationBtn})
        hidden->hide();

    connect(m_downloadBtn, &QAbstractButton::clicked, this, [this] { downloadTap(); });
    connect(m_likedBtn, &QAbstractButton::clicked, this, [this] { likedTap(); });
    connect(m_deleteBtn, &QAbstractButton::clicked, this, [this] { deleteTap(); });
    connect(m_redownloadBtn, &QAbstractButton::clicked, this, [this] { redownloadTap(); });
    connect(m_panBtn, &QAbstractButton::clicked, this, [this] { panTap(); });
    connect(m_exclamationBtn, &QAbstractButton::clicked, this, [this] { exclamationTap(); });
    // Handed to the browser, which shows it over the grid, once the album is there.
    bar->setParent(view());
    bar->hide();
    m_topView = bar;

    // The loading cover fills the view and holds a centred label at a fixed y of 300 and width
    // 375; it stays until removeLoadingView.
    auto* cover = new platform::View(view());
    cover->setBackgroundColor(palette::CoverBlack);
    auto* text = new platform::Label(cover);
    text->setText(kLoadingText);
    text->setTextColor(Qt::white);
    text->setAlignment(Qt::AlignCenter);
    text->setGeometry(0, 300, 375, 30);
    cover->setGeometry(view()->rect());
    cover->show();
    m_loadingView = cover;
    m_loadingLabel = text;
}

void LMRPhotoBrowserViewController::placeTopBar() {
    if (!m_topView || !m_topView->parentWidget()) return;
    const QRect bounds = m_topView->parentWidget()->rect();
    // Laid along the bottom edge of its parent: a 667-high parent puts its top at 667 −
    // kTopBarHeight, across the full width.
    m_topView->setGeometry(0, bounds.height() - kTopBarHeight, bounds.width(), kTopBarHeight);
}

void LMRPhotoBrowserViewController::removeLoadingView() {
    // Deleting the cover also deletes its label, and the QPointer then reads null, so later raise
    // and setGeometry calls on the cover are skipped.
    delete m_loadingView;
}

// ---------------------------------------------------------------------------
// Pages

void LMRPhotoBrowserViewController::setPages(const QList<XJPhoto::Ptr>& photos,
                                             const QList<XJPhoto::Ptr>& thumbs) {
    m_photos = photos;
    m_thumbs = thumbs;
    // The browser reloads and reads the new lists through photoAtIndex and thumbPhotoAtIndex.
    reloadData();
}

void LMRPhotoBrowserViewController::loadDataWithImageID() {
    // The request can answer after the viewer has closed; the callbacks check this guard before
    // touching members.
    QPointer<LMRPhotoBrowserViewController> self(this);
    pictures::albumDetail(
        m_dataID, this,
        [self](const LMRPhotoDetailModelPtr& model) {
            if (!self) return;
            // The server's word on the album's like.
            reactions::Store::shared().heard(self->m_dataID,
                                             LMRPhotoAlbumHelper::repliedState(self->m_dataID, model->like));
            self->setDetailModel(model);
            self->setTitle(model->title);
            QList<XJPhoto::Ptr> photos, thumbs;
            // The cover is page 0, followed by every image address, so a cover plus three images
            // gives four pages.
            const QStringList pages = QStringList{model->coverImage} + model->imageURLs;
            for (int i = 0; i < pages.size(); ++i) {
                // Thumbnails use type 0 for the cover and 1 for the rest; full pages always use 4.
                thumbs.append(photoFromURL(pages[i], i == 0 ? 0 : 1));
                photos.append(photoFromURL(pages[i], 4));
            }
            self->setPages(photos, thumbs);
            // Order matters: pages first, then the grid with its title and items, then the bar,
            // and finally the cover is removed so nothing shows under it.
            self->showGrid(true);
            self->addTopBar();
            self->removeLoadingView();
        },
        [self](const requests::Error& why) {
            // The cover stays over the placeholder grid, saying so; back leaves.
            if (self && self->m_loadingLabel) self->m_loadingLabel->setText(shell::loadFailedText(why));
        });
}

void LMRPhotoBrowserViewController::setDownloadModel(const LMRDownloadListModelPtr& model) {
    m_downloadModel = model;
    // Before the view loads the record is only stored; viewDidLoad then takes the offline path.
    if (isViewLoaded() && model) buildOfflinePages();
}

void LMRPhotoBrowserViewController::buildOfflinePages() {
    const auto& record = m_downloadModel;
    QList<XJPhoto::Ptr> photos, thumbs;
    // One large picture and one thumbnail file per page of the record.
    for (int page = 0; page < record->pageCount(); ++page) {
        photos.append(XJPhoto::photoWithFilePath(record->largeFilePath(page)));
        thumbs.append(XJPhoto::photoWithFilePath(record->thumbFilePath(page)));
    }
    m_photos = photos;
    m_thumbs = thumbs;
    // The browser is shown first, then the buttons are set from the record's status and the liked
    // list, and finally the cover is removed.
    loadDataWithModel();
    handleDownloadBtn();
    handleLikedBtn();
    removeLoadingView();
}

void LMRPhotoBrowserViewController::loadDataWithModel() {
    applyBrowserOptions();
    reloadData();
    showGrid(false);
    addTopBar();
}

void LMRPhotoBrowserViewController::addTopBar() {
    if (!m_topView) return;
    // Handed to the browser, then re-parented to the view and placed. It is hidden whenever
    // showGrid() reports true and raised above the pages.
    setMyTopView(m_topView);
    m_topView->setParent(view());
    placeTopBar();
    m_topView->setVisible(!showGrid());
    m_topView->raise();
}

void LMRPhotoBrowserViewController::setDetailModel(const LMRPhotoDetailModelPtr& model) {
    m_detailModel = model;
    // The detail's cloud-drive and info fields, and the like, only become known here, so both
    // button groups are refreshed.
    handleDownloadBtn();
    handleLikedBtn();
}

std::size_t LMRPhotoBrowserViewController::numberOfPhotosInPhotoBrowser(XJPhotoBrowser*) {
    return std::size_t(m_photos.size());
}

XJPhoto::Ptr LMRPhotoBrowserViewController::photoAtIndex(XJPhotoBrowser*, std::size_t index) {
    // An index past the end gives a null photo rather than an out-of-range read.
    return index < std::size_t(m_photos.size()) ? m_photos.at(qsizetype(index)) : nullptr;
}

XJPhoto::Ptr LMRPhotoBrowserViewController::thumbPhotoAtIndex(XJPhotoBrowser*, std::size_t index) {
    return index < std::size_t(m_thumbs.size()) ? m_thumbs.at(qsizetype(index)) : nullptr;
}

QString LMRPhotoBrowserViewController::shownTitle() const {
    // The title comes from the download record first, then the detail, and otherwise stays as it
    // is.
    if (m_downloadModel) return m_downloadModel->title;
    return m_detailModel ? m_detailModel->title : title();
}

void LMRPhotoBrowserViewController::showGrid(bool animated) {
    XJPhotoBrowser::showGrid(animated);
    putRightItems();
    setTitle(shownTitle());
}

void LMRPhotoBrowserViewController::hideGrid() {
    XJPhotoBrowser::hideGrid();
    // The save item is made on the first hideGrid and kept for later ones.
    if (!m_downloadItem)
        m_downloadItem = new platform::BarButtonItem(
            platform::Images::named(QStringLiteral("download-icon")), [this] { singleDownloadTap(); }, this);
    putRightItems();
}

// On the grid only the share item; over a single picture also the save item.
void LMRPhotoBrowserViewController::putRightItems() {
    QList<platform::BarButtonItem*> items;
    if (m_shareItem) items.append(m_shareItem);
    if (showGrid() && m_downloadItem) items.append(m_downloadItem);
    // The list replaces the kept items and the navigation bar's items together.
    m_rightItems = items;
    navigationItem()->setRightBarButtonItems(items);
}

// ---------------------------------------------------------------------------
// Top bar

void LMRPhotoBrowserViewController::handleDownloadBtn() {
    if (!m_topView) return;
    if (m_detailModel) {
        // Cloud drive needs both the link and its code; info needs the cp text. Without a detail
        // both keep their last visibility.
        m_panBtn->setVisible(!m_detailModel->pan.isEmpty() && !m_detailModel->panPw.isEmpty());
        m_exclamationBtn->setVisible(!m_detailModel->cp.isEmpty());
    }
    // With no download record for this album the slot keeps the download button.
    m_myDownloadModel = LMRDownloadManager::recordForDataID(m_dataID);
    if (!m_myDownloadModel) return;
    // A finished album whose files have gone offers "继续下载" instead of delete.
    m_myDownloadModel->checkFilesOfDone();
    switch (m_myDownloadModel->status()) {
    case LMRDownloadStatusDownloading:
        m_downloadBtn->hide();
        m_deleteBtn->hide();
        m_redownloadBtn->hide();
        m_progressLabel->show();
        m_progressLabel->setText(
            QString::asprintf("%.1f %%", double(m_myDownloadModel->downloadProgress()) * 100));
        break;
    case LMRDownloadStatusDone:
        m_downloadBtn->hide();
        m_deleteBtn->show();
        m_redownloadBtn->hide();
        m_progressLabel->hide();
        break;
    case LMRDownloadStatusInterrupted:
        m_downloadBtn->hide();
        m_deleteBtn->hide();
        m_redownloadBtn->show();
        m_progressLabel->hide();
        break;
    // Any other status leaves the bar as it is.
    default:
        break;
    }
}

void LMRPhotoBrowserViewController::handleLikedBtn() {
    // The liked list is searched by integer id, then the drawn heart follows the shown state.
    m_likedModel = LMRPhotoAlbumHelper::likedRecordWithAlbumId(m_dataID);
    showLike(shownLike().liked);
}

reactions::State LMRPhotoBrowserViewController::shownLike() const {
    // The card's count leaves out the user's own like, as the lists read it.
    // Opened without a card, the loaded album's count stands in for it.
    const qint64 like = m_listModel     ? coerce::toInt(m_listModel->like)
                        : m_detailModel ? m_detailModel->like
                                        : 0;
    const bool isLiked = m_likedModel != nullptr;
    // The store's state wins; otherwise a count of 12 gives {false, 12}, or {true, 13} when the
    // liked list holds the album.
    return reactions::Store::shared().stateOr(m_dataID, {isLiked, qMax<qint64>(0, like) + (isLiked ? 1 : 0)});
}

void LMRPhotoBrowserViewController::showLike(bool liked) {
    // The record is kept only while liked, so likedTap builds a new one for the next like.
    m_likedModel = liked ? LMRPhotoAlbumHelper::likedRecordWithAlbumId(m_dataID) : nullptr;
    if (m_likedBtn)
        m_likedBtn->setImage(platform::Images::named(liked ? QStringLiteral("liked-red-big")
                                                           : QStringLiteral("liked-gray-big")));
}

void LMRPhotoBrowserViewController::showTopBarDownloading() {
    m_downloadBtn->hide();
    m_deleteBtn->hide();
    m_redownloadBtn->hide();
    m_progressLabel->show();
}

void LMRPhotoBrowserViewController::downloadTap() {
    // The text is set before the check, so it shows even when there is nothing to download.
    m_progressLabel->setText(QStringLiteral("下载中..."));
    const LMRDownloadListModelPtr record =
        m_detailModel ? LMRDownloadListModel::fromAlbum(m_dataID, *m_detailModel, m_guessCollection)
                      : m_downloadModel;
    if (!record) return;
    // The list's own record of this album, when there is one, stands for it:
    // one album is never downloaded twice into the same folder.
    m_myDownloadModel = LMRDownloadManager::startDownload(record);
    showTopBarDownloading();
}

void LMRPhotoBrowserViewController::deleteTap() {
    if (!m_myDownloadModel) return;
    QPointer<LMRPhotoBrowserViewController> self(this);
    // Deletion finishes later; the callback brings the download button back only if the viewer
    // still exists.
    LMRDownloadManager::deletePhotoCollection(m_myDownloadModel, [self] {
        if (!self) return;
        self->m_myDownloadModel.reset();
        self->m_downloadBtn->show();
        self->m_deleteBtn->hide();
    });
}

void LMRPhotoBrowserViewController::redownloadTap() {
    if (!m_myDownloadModel) return;
    m_myDownloadModel->continueDownloadImages();
    showTopBarDownloading();
}

void LMRPhotoBrowserViewController::handleDownloadProgress(const platform::Notification& notification) {
    // Progress for other albums, or before the bar exists, is ignored; ids are compared as text.
    if (notification.userInfo.value(QStringLiteral("dataID")).toString() != m_dataID.toString() || !m_topView)
        return;
    const float progress = notification.userInfo.value(QStringLiteral("progress")).toFloat();
    // The fraction is shown as a percentage, so 0.5 shows as "50.0 %".
    m_progressLabel->setText(QString::asprintf("%.1f %%", double(progress) * 100));
    // An interruption is announced as progress: the record's status tells.
    auto record = platform::recordFrom<LMRDownloadListModel>(notification.object);
    if (record && record->status() == LMRDownloadStatusInterrupted) {
        handleDownloadBtn();
        // Stopped on its own: say why, beside "继续下载", which tries again.
        if (!record->stopReason().isEmpty()) new LMRTipView(record->stopReason(), LMRTipTypeFailure, view());
    }
}

void LMRPhotoBrowserViewController::handleDownloadDone(const platform::Notification& notification) {
    auto record = platform::recordFrom<LMRDownloadListModel>(notification.object);
    // Only a finished download of this same album swaps the slot to delete.
    if (!record || !LMRDownloadManager::isSameAlbum(record->dataID, m_dataID) || !m_topView) return;
    m_downloadBtn->hide();
    m_deleteBtn->show();
    m_redownloadBtn->hide();
    m_progressLabel->hide();
}

// ---------------------------------------------------------------------------
// Like

void LMRPhotoBrowserViewController::likedTap() {
    const reactions::State shown = shownLike();
    LMRLikedModelPtr record;
    // A record is built only for a like by a signed-in user; an unlike passes an empty record,
    // which takes the album's record out.
    if (!shown.liked && Session::anyoneSignedIn()) {
        QVariantMap json;
        if (m_detailModel) {
            json = {{QStringLiteral("id"), m_detailModel->dataID.toString()},
                    {QStringLiteral("title"), m_detailModel->title},
                    {QStringLiteral("coverImage"), m_detailModel->coverImage},
                    {QStringLiteral("guessCollection"), m_guessCollection}};
            // The cloud-drive link and code go into the record only as a pair.
            if (!m_detailModel->pan.isEmpty() && !m_detailModel->panPw.isEmpty()) {
                json.insert(QStringLiteral("pan"), m_detailModel->pan);
                json.insert(QStringLiteral("panPw"), m_detailModel->panPw);
            }
        } else if (m_downloadModel) {
            json = {{QStringLiteral("id"), m_downloadModel->dataID.toString()},
                    {QStringLiteral("title"), m_downloadModel->title},
                    {QStringLiteral("coverImage"), m_downloadModel->coverImage},
                    {QStringLiteral("guessCollection"), m_downloadModel->guessCollection}};
        } else {
            // Nothing is known of the album yet: nothing to record.
            return;
        }
        record = std::make_shared<LMRLikedModel>(json);
    }
    const auto next = LMRPhotoAlbumHelper::tapLike(this, m_dataID, shown, record);
    // No new state means nothing was sent, for example while signed out, so neither the heart nor
    // the card changes.
    if (!next) return;
    showLike(next->liked);
    // The card it was opened from keeps the count as the lists read it.
    if (m_listModel) LMRPhotoAlbumHelper::takeLike(*m_listModel, *next);
    // The heart springs only after a tap that changed its state.
    LMRAnimateHelper::springWithView(m_likedBtn, 0.5);
}

// ---------------------------------------------------------------------------
// Share, save, cloud drive, info

QString LMRPhotoBrowserViewController::shareLink(const core::AlbumId& albumId) {
    // For example, id 123 gives the web base followed by "/artbook/123.html", with the id
    // percent-encoded.
    return platform::Configuration::instance().webBase() +
           QStringLiteral("/artbook/%1.html")
               .arg(QString::fromLatin1(QUrl::toPercentEncoding(albumId.toString())));
}

QString LMRPhotoBrowserViewController::webURL(const XJPhoto::Ptr& photo) {
    // Offline pages come from files: they have no web address to hand on.
    if (!photo || photo->photoURL().isLocalFile()) return {};
    return photo->photoURL().toString();
}

QString LMRPhotoBrowserViewController::bareURL(const XJPhoto::Ptr& photo) {
    // Drops any query, so "…/a.jpg?x=1" becomes "…/a.jpg".
    return webURL(photo).section(u'?', 0, 0);
}

void LMRPhotoBrowserViewController::shareTap() {
    // With no pages there is nothing to share.
    if (m_photos.isEmpty()) return;
    // With neither a detail nor a record, the text and id kept from an earlier share are used.
    if (m_detailModel) {
        m_shareText = m_detailModel->title;
        m_sharePhotoID = m_detailModel->dataID;
    } else if (m_downloadModel) {
        m_shareText = m_downloadModel->title;
        m_sharePhotoID = m_downloadModel->dataID;
    }
    const QString link = shareLink(m_sharePhotoID);
    const QString first = bareURL(m_photos.first());
    // The first page's bare address is cut again as a full picture; offline pages give an empty
    // picture.
    const QString picture = first.isEmpty() ? QString() : Function::cutPhotoWithURL(first, 4);
    auto* panel = LMRSharedView::instanceLMRSharedView();
    panel->sinaImageURL(picture, m_shareText + QStringLiteral(" ") + link);
    // While showGrid() reports true the current page is shared as a picture; otherwise the first
    // page is shared as a web page.
    if (showGrid()) {
        panel->wechatSessionImageURL(webURL(m_photos.value(qsizetype(currentIndex()))), link, m_shareText,
                                     LMRShareTypePicture);
    } else {
        panel->wechatSessionImageURL(webURL(m_photos.first()), link, m_shareText, LMRShareTypeWebPage);
    }
    panel->wechatFriendImageURL(picture, link, m_shareText, LMRShareTypeWebPage);
    panel->showOver(this);
}

void LMRPhotoBrowserViewController::singleDownloadTap() {
    actionButtonPressedForPhotoAtIndex(this, currentIndex());
}

void LMRPhotoBrowserViewController::actionButtonPressedForPhotoAtIndex(XJPhotoBrowser*, std::size_t index) {
    m_saveSDPhoto = photoAtIndex(this, index);
    if (!m_saveSDPhoto) return;
    if (m_downloadModel) {
        // Offline page 0 is the cover without its query, and page n is image n−1, matching the
        // cover-first order; an index past the list gives an empty address.
        m_saveHDImageURL = index > 0 ? m_downloadModel->imageURLs.value(qsizetype(index) - 1)
                                     : m_downloadModel->coverImage.section(u'?', 0, 0);
    } else {
        m_saveHDImageURL = bareURL(m_saveSDPhoto);
    }
    auto* chooser = LMRSavePictureAlertView::instanceView();
    chooser->setSdImage(m_saveSDPhoto->underlyingImage());
    chooser->setHdDownloadURL(m_saveHDImageURL);
    // The chooser covers the navigation controller's view when there is one, so it also lies over
    // the navigation bar.
    QWidget* host = navigationController() ? navigationController()->view() : view();
    chooser->setParent(host);
    chooser->setGeometry(host->rect());
    chooser->show();
    chooser->raise();
}

void LMRPhotoBrowserViewController::panTap() {
    if (!m_detailModel) return;
    const QString pan = m_detailModel->pan;
    const QString panPw = m_detailModel->panPw;
    // The code is shown in the sheet's title; only the first extra button copies the code and
    // opens the link. The view is held weakly in case it is gone by then.
    auto* sheet = platform::AlertController::actionSheet(
        QStringLiteral("提取码：%1").arg(panPw), QStringLiteral("取消"), {},
        {QStringLiteral("复制提取码并跳转")}, [pan, panPw, self = QPointer<QWidget>(view())](int button) {
            if (button == 0) pictures::copyCodeAndOpenLink(pan, panPw, self);
        });
    sheet->show(view());
}

void LMRPhotoBrowserViewController::exclamationTap() {
    if (!m_detailModel) return;
    // The album's cp text is shown in a plain OK alert.
    shell::okAlert(m_detailModel->cp, view());
}
