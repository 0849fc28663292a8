#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

namespace platform {
class ZoomingScrollView;
}

// Pictures shared between the picture grid that chose them and the browser
// that may delete some: one list, held by both.
namespace originals {
using SharedImages = std::shared_ptr<QList<QImage>>;
} // namespace originals

// A black paging view with one zoomable page per picture; currentIndex is the
// page whose centre is nearest, always a page that exists.
class LMRAlbumBrowserView : public platform::View, public platform::ScrollViewDelegate {
    Q_OBJECT
public:
    explicit LMRAlbumBrowserView(const QRect& frame, QWidget* parent = nullptr);

    // One page of rect's size per picture, replacing the pages of an earlier call.
    void setImageArray(const QList<QImage>& images, const QRectF& rect);
    platform::ScrollView* homeScrollView() const { return m_home; }
    // Scrolls to the page; its pages are placed again, since a list not yet
    // on screen does not move them with the offset.
    void scrollToPage(int index);
    int currentIndex() const { return m_currentIndex; }
    int pageCount() const { return int(m_pages.size()); }
    QList<platform::ZoomingScrollView*> pages() const { return m_pages; }
    // Runs on every scroll.
    void setBlock(std::function<void()> block) { m_block = std::move(block); }

    void scrollViewDidScroll(platform::ScrollView* scrollView) override;

private:
    platform::ScrollView* m_home = nullptr;
    QList<platform::ZoomingScrollView*> m_pages;
    QSizeF m_pageSize;
    int m_currentIndex = 0;
    std::function<void()> m_block;
};

// Chosen pictures full screen, one a page, titled with the position among
// the pictures held ("2/5"; "0/0" under a word on the black page when none
// could be loaded).
// Picture-grid mode: "删除" removes the picture on screen from the caller's
// list and tells the caller; the last deletion closes the screen. Album mode:
// a long press offers the picture quality, which changes nothing.
class LMRAlbumBrowserViewController : public platform::ViewController {
    Q_OBJECT
public:
    static inline const QColor kBarColour{0x21, 0x22, 0x25};
    // Said over the black page when no picture could be loaded.
    static const QString kNoPictures;

    explicit LMRAlbumBrowserViewController(QObject* parent = nullptr);

    originals::SharedImages imageArray() const { return m_images; }
    void setImageArray(originals::SharedImages images) { m_images = std::move(images); }
    // Pictures to load before they are shown (from the command line).
    void setImageURLs(const QStringList& urls) { m_urls = urls; }
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    // Runs after every deletion, while index() is the deleted picture's position.
    void setBlock(std::function<void()> block) { m_block = std::move(block); }
    bool isFromOriginalAlbumDetailSubCollection() const { return m_albumMode; }
    void setIsFromOriginalAlbumDetailSubCollection(bool album) { m_albumMode = album; }
    LMRAlbumBrowserView* browser() const { return m_browser; }
    // The word over the black page when no picture could be loaded; none
    // before that happens.
    platform::Label* emptyLabel() const { return m_emptyLabel; }

    void deleteAlbum();
    void longPressGestureRecognizerTap();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    int count() const { return m_images ? int(m_images->size()) : 0; }
    void layoutPages();
    void showTitle();
    void loadImageURLs();

    originals::SharedImages m_images;
    QStringList m_urls;
    int m_index = 0;
    std::function<void()> m_block;
    bool m_albumMode = false;
    QPointer<LMRAlbumBrowserView> m_browser;
    QPointer<platform::Label> m_emptyLabel;
    // The bar's look before this screen took it over.
    QColor m_savedBarTint;
    QColor m_savedTitleColour;
    bool m_barTaken = false;
};
