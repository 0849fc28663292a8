/*
 * Shows a set of pictures as swipeable, zoomable pages with a "position/total" title.
 * LMRAlbumBrowserView owns a paging scroll view with one zooming page per picture and calls its
 * block whenever a scroll settles on a page index. The controller keeps the pictures and the
 * current index, rebuilds the pages through layoutPages after any change, and updates the title
 * from the block. Pictures given as URLs are fetched together and shown only once every request
 * has answered. In album mode a long press brings up an action sheet; otherwise a bar button
 * deletes the current picture.
 */
#include "LMRAlbumBrowserViewController.h"

#include "platform/base/Geometry.h"
#include "platform/base/ImageLoader.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ZoomingScrollView.h"
#include "shell/Palette.h"

#include <cmath>

namespace {
QRect screenRect() {
    return QRect(0, 0, platform::Screen::width(), platform::Screen::height());
}

// Page i of a w x h page size: centred at (w / 2 + w * i, (h - 64) / 2), so
// that a page of the screen's height is centred in the part under the bar.
QRectF pageFrame(int i, const QSizeF& size) {
    const double w = size.width();
    const double h = size.height();
    // The y works out to -32 for any height, e.g. h = 640 gives 288 - 320.
    return QRectF(w * i, (h - 64) / 2 - h / 2, w, h);
}
} // namespace

// ------------------------------------------------------------ paging view

LMRAlbumBrowserView::LMRAlbumBrowserView(const QRect& frame, QWidget* parent) : platform::View(parent) {
    setGeometry(frame);
    setBackgroundColor(Qt::black);
    m_home = new platform::ScrollView(this);
    m_home->setGeometry(screenRect());
    m_home->setPagingEnabled(true);
    m_home->setDelegate(this);
    m_home->show();
}

void LMRAlbumBrowserView::setImageArray(const QList<QImage>& images, const QRectF& rect) {
    // Old pages are deleted before the new ones are built, so calling this again replaces the
    // pages rather than adding to them.
    for (platform::ZoomingScrollView* page : std::as_const(m_pages))
        delete page;
    m_pages.clear();
    const double w = rect.width();
    const double h = rect.height();
    m_pageSize = rect.size();
    // Pages sit side by side, so the content is one page width per picture.
    m_home->setContentSize(QSizeF(w * images.size(), h));
    for (int i = 0; i < images.size(); ++i) {
        auto* page = new platform::ZoomingScrollView;
        auto* picture = new platform::ImageView;
        picture->setContentMode(platform::ImageView::ContentMode::AspectFit);
        picture->setImage(images.at(i));
        page->addSubview(picture, QRectF(0, 0, w, h));
        page->setZoomingView(picture);
        page->setNaturalSize(QSizeF(w, h));
        // Each page zooms between 1x and 3x around its own picture.
        page->setMinimumZoomScale(1);
        page->setMaximumZoomScale(3);
        page->setContentSize(QSizeF(w, h));
        m_home->addSubview(page, pageFrame(i, m_pageSize));
        m_pages << page;
    }
    // With no pictures the index falls back to 0.
    if (m_currentIndex >= m_pages.size()) m_currentIndex = qMax(0, int(m_pages.size()) - 1);
}

void LMRAlbumBrowserView::scrollToPage(int index) {
    const double w = m_pageSize.width();
    m_home->setContentOffset(QPointF(w * index, 0));
    // Every page is put back on its computed frame after the offset moves.
    for (int i = 0; i < m_pages.size(); ++i)
        m_home->setSubviewFrame(m_pages.at(i), pageFrame(i, m_pageSize));
}

void LMRAlbumBrowserView::scrollViewDidScroll(platform::ScrollView* scrollView) {
    const double w = scrollView->boundsSize().width();
    if (w <= 0) return;
    const double x = scrollView->contentOffset().x();
    // A bounce past either end would name a page that does not exist.
    const int nearest = int(std::floor((x - w / 2) / w)) + 1;
    m_currentIndex = qBound(0, nearest, qMax(0, int(m_pages.size()) - 1));
    if (m_block) m_block();
}

// ------------------------------------------------------------ screen

const QString LMRAlbumBrowserViewController::kNoPictures = QStringLiteral("图片加载失败");

LMRAlbumBrowserViewController::LMRAlbumBrowserViewController(QObject* parent)
    : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

void LMRAlbumBrowserViewController::viewDidLoad() {
    if (!m_images) m_images = std::make_shared<QList<QImage>>();
    if (m_albumMode) {
        auto* press = new platform::LongPressGestureRecognizer(
            [this](platform::GestureRecognizer* r) {
                // Only the Began state counts, so one press brings up one sheet.
                if (r->state() == platform::GestureRecognizer::State::Began) longPressGestureRecognizerTap();
            },
            view());
        press->addToView(view());
    } else {
        navigationItem()->setRightBarButtonItem(
            new platform::BarButtonItem(QStringLiteral("删除"), [this] { deleteAlbum(); }));
    }
    // The browser covers the whole screen, whatever the controller's view size.
    m_browser = new LMRAlbumBrowserView(screenRect(), view());
    m_browser->show();
    // Pictures still to load keep the position asked for until they are in.
    if (m_urls.isEmpty()) m_index = qBound(0, m_index, qMax(0, count() - 1));
    layoutPages();
    m_browser->scrollToPage(m_index);
    showTitle();
    // Each scroll moves the controller's index to the browser's page and retitles.
    m_browser->setBlock([this] {
        m_index = m_browser->currentIndex();
        showTitle();
    });
    if (!m_urls.isEmpty()) loadImageURLs();
}

void LMRAlbumBrowserViewController::loadImageURLs() {
    // Both counters are shared by every callback, so the last answer to arrive finishes the load,
    // whatever the order.
    auto pending = std::make_shared<int>(int(m_urls.size()));
    // Slots start as null images and are filled by index, which keeps the URL order.
    auto loaded = std::make_shared<QList<QImage>>(m_urls.size());
    QPointer<LMRAlbumBrowserViewController> self(this);
    for (int i = 0; i < m_urls.size(); ++i)
        platform::ImageLoader::shared().load(
            QUrl(m_urls.at(i)), {},
            [self, pending, loaded, i](const QImage& image, const platform::ImageLoadError&) {
                (*loaded)[i] = image;
                // The count goes down before the check on self, so a controller gone mid-load just
                // drops the result.
                if (--*pending > 0 || !self) return;
                // Pictures that did not load are left out.
                self->m_images->clear();
                for (const QImage& picture : std::as_const(*loaded))
                    if (!picture.isNull()) self->m_images->append(picture);
                self->m_index = qBound(0, self->m_index, qMax(0, self->count() - 1));
                // Clearing the URLs ends the loading state that showTitle and viewDidLoad test
                // for.
                self->m_urls.clear();
                self->layoutPages();
                self->m_browser->scrollToPage(self->m_index);
                self->showTitle();
            },
            this);
}

void LMRAlbumBrowserViewController::layoutPages() {
    // Before viewDidLoad there is no browser and nothing is built.
    if (m_browser) m_browser->setImageArray(*m_images, screenRect());
}

void LMRAlbumBrowserViewController::showTitle() {
    // The position among the pictures held; while they load there is none
    // to give, and a browser left with none says so over its black page.
    const bool loading = !m_urls.isEmpty();
    // Titles are 1-based, e.g. index 2 of 5 reads "3/5".
    if (count() > 0)
        setTitle(QStringLiteral("%1/%2").arg(m_index + 1).arg(count()));
    else
        setTitle(loading ? QString() : QStringLiteral("0/0"));
    if (!m_browser) return;
    const bool none = count() == 0 && !loading;
    if (none && !m_emptyLabel) {
        // The label is made the first time it is needed and then only shown or hidden.
        m_emptyLabel = new platform::Label(m_browser);
        m_emptyLabel->setText(kNoPictures);
        m_emptyLabel->setTextColor(Qt::white);
        m_emptyLabel->setAlignment(Qt::AlignCenter);
        m_emptyLabel->setFont(palette::systemFont(palette::TextSize::Callout));
        // Its height leaves out the same 64 points that pageFrame reserves for the bar.
        m_emptyLabel->setGeometry(0, 0, m_browser->width(), m_browser->height() - 64);
    }
    if (m_emptyLabel) {
        m_emptyLabel->setVisible(none);
        m_emptyLabel->raise();
    }
}

void LMRAlbumBrowserViewController::deleteAlbum() {
    if (!m_images || m_images->isEmpty()) return;
    // The index is clamped before removal, so a stale index still names a picture that exists.
    m_index = qBound(0, m_index, int(m_images->size()) - 1);
    m_images->removeAt(m_index);
    // The block runs after the removal and before any pop.
    if (m_block) m_block();
    if (m_images->isEmpty()) {
        // Deleting the last picture leaves this screen.
        if (auto* nav = navigationController()) nav->popViewController(true);
        return;
    }
    layoutPages();
    // Deleting the final page moves back one, e.g. 3 pictures at index 2 leave 2 pictures at index
    // 1.
    if (m_index > count() - 1) {
        m_index = count() - 1;
        m_browser->scrollToPage(m_index);
    }
    showTitle();
}

void LMRAlbumBrowserViewController::longPressGestureRecognizerTap() {
    platform::AlertController::actionSheet({}, QStringLiteral("取消"), {},
                                           {QStringLiteral("标清"), QStringLiteral("原图（约1M）")}, {})
        ->show(view());
}

void LMRAlbumBrowserViewController::viewWillAppear(bool animated) {
    platform::StatusBar::shared().setStyle(platform::StatusBar::Style::LightContent);
    auto* nav = navigationController();
    if (!nav) return;
    nav->setNavigationBarHidden(false, animated);
    platform::NavigationBar* bar = nav->navigationBar();
    // The bar's own colours are kept only once, so appearing again without disappearing does not
    // save this screen's colours as the ones to restore.
    if (!m_barTaken) {
        m_savedBarTint = bar->barTintColor();
        m_savedTitleColour = bar->titleColor();
        m_barTaken = true;
    }
    bar->setBarTintColor(kBarColour);
    bar->setTitleColor(Qt::white);
}

void LMRAlbumBrowserViewController::viewWillDisappear(bool) {
    platform::StatusBar::shared().setStyle(platform::StatusBar::Style::Default);
    auto* nav = navigationController();
    // Nothing is restored unless colours were saved; clearing the flag lets the next appearance
    // save afresh.
    if (!nav || !m_barTaken) return;
    nav->navigationBar()->setBarTintColor(m_savedBarTint);
    nav->navigationBar()->setTitleColor(m_savedTitleColour);
    m_barTaken = false;
}
