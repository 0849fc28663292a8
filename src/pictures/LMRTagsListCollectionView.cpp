/*
 * Shows the themes as a two-column grid of cover cards under a search-bar header. The grid fills
 * from the themes cache at construction, then asks the service for a page through its ListHost,
 * which also runs the loading footer. A tap on a card opens a LMRSearchTagViewController for the
 * theme, or a sign-in alert when the theme needs a signed-in user. The header bar pushes the same
 * screen with a keyword instead. Keyboard notifications make taps end the bar's editing while the
 * keyboard is up.
 */
#include "LMRTagsListCollectionView.h"

#include "LMRSearchTagViewController.h"
#include "PicturesRequests.h"
#include "core/CacheManager.h"
#include "core/LMRConstant.h"
#include "core/Session.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "shell/Function.h"
#include "shell/FunctionLogin.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/Palette.h"
#include "shell/Routes.h"

#include <QResizeEvent>

// Two columns fill the width: the 12-point side insets and one 11-point gap are taken off, and
// each card gets half of the rest. With a 375-point screen: (375 − 35) × 0.5 = 170 wide, 170 / 17
// × 16 = 160 high.
LMRTagsListCollectionViewFlowLayout::LMRTagsListCollectionViewFlowLayout() {
    const qreal w = platform::Screen::width();
    const qreal item = (w - 11 - 12 - 12) * 0.5;
    setItemSize(QSizeF(item, item / 17 * 16));
    setHeaderReferenceSize(QSizeF(w, 49));
    setFooterReferenceSize(QSizeF(w, 50));
    setMinimumLineSpacing(10);
    setMinimumInteritemSpacing(11);
}

LMRTagsListCollectionViewCell::LMRTagsListCollectionViewCell(QWidget* parent)
    : platform::CollectionViewCell(parent), m_coverImage(new platform::ImageView(contentView())),
      m_nameLabel(new platform::Label(contentView())), m_lock(new platform::ImageView(contentView())) {
    contentView()->setCornerRadius(4);
    contentView()->setClipsToBounds(true);
    m_coverImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    m_coverImage->setBackgroundColor(palette::SearchField);
    m_nameLabel->setTextColor(Qt::white);
    m_nameLabel->setAlignment(Qt::AlignCenter);
    m_nameLabel->setFont(palette::boldSystemFont(palette::TextSize::Subhead));
    m_lock->setContentMode(platform::ImageView::ContentMode::AspectFit);
    m_lock->hide();
}

void LMRTagsListCollectionViewCell::setTagsModel(const LMRTagsModelPtr& model) {
    m_tagsModel = model;
    // With a null model the cell keeps the name and images of its last theme.
    if (!model) return;
    m_nameLabel->setText(model->name);
    // The old cover is cleared first, so a reused cell does not show another theme's picture while
    // the new one loads.
    m_coverImage->setImage({});
    m_coverImage->setImageWithURL(QUrl(model->coverImage));
    // Worked out only here, so a change of session shows on a card only once it is configured
    // again.
    const bool locked = model->type == LMRTagTypeSignIn && !Session::anyoneSignedIn();
    if (locked) m_lock->setImage(platform::Images::named(QStringLiteral("lock-icon")));
    m_lock->setVisible(locked);
}

void LMRTagsListCollectionViewCell::setHighlighted(bool highlighted) {
    platform::CollectionViewCell::setHighlighted(highlighted);
    m_nameLabel->setTextColor(highlighted ? Qt::black : Qt::white);
}

void LMRTagsListCollectionViewCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    const QRect r = contentView()->rect();
    m_coverImage->setGeometry(r);
    m_nameLabel->setGeometry(r);
    // A 22-point square, 8 points in from the top and right edges: on a 170-wide card it starts at
    // x = 140.
    m_lock->setGeometry(r.width() - 30, 8, 22, 22);
}

namespace {
// A refused reply leaves the themes and their cache as they are.
shell::PagedList<LMRTagsModel>::Settings themePages() {
    shell::PagedList<LMRTagsModel>::Settings settings;
    settings.refused = shell::ListPaging::Refused::StaysIdle;
    settings.cacheKey = LMRConstant::KeyTags;
    return settings;
}
} // namespace

// The request ignores its argument, so every load asks for the same themes page; scrolling asks
// for nothing more.
LMRTagsListCollectionView::LMRTagsListCollectionView(QWidget* parent)
    : platform::CollectionView(new LMRTagsListCollectionViewFlowLayout, parent),
      m_tags(themePages(),
             {.loadMoreOnScroll = false, .footerRuns = shell::ListHostBase::FooterRuns::WhileLoading}) {
    m_tags.attach(this, {.request = [](bool) { return pictures::themesPage(); },
                         .pageDone =
                             [this](shell::ListPaging::Outcome outcome) {
                                 // Only an arrived page redraws; any other outcome leaves the grid
                                 // as it is.
                                 if (outcome == shell::ListPaging::Outcome::Page) reloadData();
                             }});
    registerCell<LMRTagsListCollectionViewCell>(LMRTagsListCollectionViewCell::ReuseIdentifier);
    registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(platform::ElementKind::Footer,
                                                                      FooterIdentifier);
    registerSupplementaryView<platform::CollectionReusableView>(platform::ElementKind::Header,
                                                                HeaderIdentifier);
    setDelegate(this);
    setDataSource(this);
    setContentInset(QMarginsF(12, 0, 12, 10));
    setAlwaysBounceVertical(true);
    setContentOffset(QPointF(-12, 0));

    // The cached themes show before the request below is sent, so the grid is not empty while it
    // waits.
    m_tags.showCache();
    reloadData();
    loadTags();

    auto& center = platform::NotificationCenter::defaultCenter();
    // While the keyboard is up, a tap ends the search bar's editing instead of selecting a card
    // (see pressEnded).
    center.addObserver(this, platform::Keyboard::WillShowNotification,
                       [this](const platform::Notification&) { m_tapEndsEditing = true; });
    center.addObserver(this, platform::Keyboard::WillHideNotification,
                       [this](const platform::Notification&) { m_tapEndsEditing = false; });
}

// Made on first call, which is when the header is first asked for; its width leaves out both side
// insets, and layoutSubviews keeps that width as the list resizes.
PictureSearchBar* LMRTagsListCollectionView::searchBar() {
    if (!m_searchBar) {
        m_searchBar = new PictureSearchBar(this);
        m_searchBar->setGeometry(0, 0, int(width() - 2 * contentInset().left()), PictureSearchBar::kHeight);
        m_searchBar->setPlaceholder(QStringLiteral("搜索全部"));
        m_searchBar->setSearchButtonHandler([this] { searchBarSearchButtonClicked(); });
    }
    return m_searchBar;
}

void LMRTagsListCollectionView::loadTags() {
    m_tags.load(false);
}

int LMRTagsListCollectionView::numberOfItemsInSection(platform::CollectionView*, int) {
    return int(m_tags.count());
}

platform::CollectionViewCell*
LMRTagsListCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                  const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMRTagsListCollectionViewCell*>(
        dequeueReusableCell(LMRTagsListCollectionViewCell::ReuseIdentifier, indexPath));
    cell->setTagsModel(m_tags.at(indexPath.item));
    return cell;
}

platform::CollectionReusableView*
LMRTagsListCollectionView::viewForSupplementaryElement(platform::CollectionView*, platform::ElementKind kind,
                                                       const platform::IndexPath& indexPath) {
    // Any kind other than the header is taken as the footer and handed to the ListHost, which
    // shows it while a load runs.
    if (kind == platform::ElementKind::Header)
        return headerWithSearchBar(this, HeaderIdentifier, indexPath, searchBar());
    auto* footer = dequeueReusableSupplementaryView(kind, FooterIdentifier, indexPath);
    m_tags.setFooter(footer);
    return footer;
}

void LMRTagsListCollectionView::didSelectItemAtIndexPath(platform::CollectionView*,
                                                         const platform::IndexPath& indexPath) {
    const LMRTagsModelPtr tag = m_tags.at(indexPath.item);
    if (!tag) return;
    // Open and collection themes always open; a sign-in theme opens only with someone signed in,
    // and otherwise shows the alert; any other type does nothing.
    const bool open = tag->type == LMRTagTypeOpen || tag->type == LMRTagTypeCollection ||
                      (tag->type == LMRTagTypeSignIn && Session::anyoneSignedIn());
    if (tag->type == LMRTagTypeSignIn && !Session::anyoneSignedIn()) {
        showSignInAlert();
        return;
    }
    if (!open) return;
    auto* screen = new LMRSearchTagViewController;
    screen->themePicture(tag->tid);
    screen->setThemeTitle(tag->name);
    // Two collection themes, picked by id, show the artbook list in its two list types; any other
    // collection theme shows the album grid.
    if (tag->type == LMRTagTypeCollection) {
        if (tag->tid == QLatin1String("19"))
            screen->setBenzi(true);
        else if (tag->tid == QLatin1String("23"))
            screen->setDanxinben(true);
    }
    shell::routes::push(this, screen);
}

void LMRTagsListCollectionView::showSignInAlert() {
    // The alert can outlive the grid, so the handler holds a guarded pointer and does nothing once
    // the grid is gone; only the first button opens sign-in.
    QPointer<LMRTagsListCollectionView> self(this);
    auto* alert =
        platform::AlertController::alert(QString(), QStringLiteral(" (。・`ω´・)该主题需要登录才能查看"),
                                         QStringLiteral("赶紧登录"), {}, [self](int index) {
                                             if (self && index == 0) self->presentSignIn();
                                         });
    alert->show(this);
}

void LMRTagsListCollectionView::presentSignIn() {
    presentLoginViewController(this);
}

// An empty text still pushes the screen, which then loads nothing, as a screen with neither
// keyword nor theme does.
void LMRTagsListCollectionView::searchBarSearchButtonClicked() {
    auto* screen = new LMRSearchTagViewController;
    screen->search(searchBar()->text());
    shell::routes::push(this, screen);
}

// Any scroll ends the bar's editing; a bar not yet made is left alone.
void LMRTagsListCollectionView::scrollViewDidScroll(platform::ScrollView*) {
    if (m_searchBar && m_searchBar->isEditing()) m_searchBar->endEditing();
}

void LMRTagsListCollectionView::layoutSubviews() {
    platform::CollectionView::layoutSubviews();
    // The bar is made when the list first lays out, often before the screen
    // has given the list its size: it spans the list's width as it is now.
    if (m_searchBar) m_searchBar->resize(int(width() - 2 * contentInset().left()), PictureSearchBar::kHeight);
    // Once only, and only while visible: the grid starts 44 points down, so with a 49-point header
    // nearly all of the bar is scrolled above the top.
    if (m_firstLayout && isVisible()) {
        m_firstLayout = false;
        setContentOffset(QPointF(contentOffset().x(), 44));
    }
}

// With the keyboard up a tap only ends editing and selects nothing; other presses, and any press
// with the keyboard down, get the base handling.
void LMRTagsListCollectionView::pressEnded(const QPointF& point, bool tap) {
    if (tap && m_tapEndsEditing) {
        if (m_searchBar) m_searchBar->endEditing();
        return;
    }
    platform::CollectionView::pressEnded(point, tap);
}
