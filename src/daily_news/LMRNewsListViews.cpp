/*
 * Builds the news feed's views: the layout, the group cell that stacks a date, a divider and a
 * non-scrolling table of article rows, the advertisement banner cell, and the header with two
 * entry tiles. newsGroupSize gives a group item its table's full height (rows × 75) plus the
 * 35-point date strip, so the inner table never has to scroll. Each view makes its children in its
 * constructor and places them in resizeEvent, so the geometry follows whatever size the collection
 * assigns. Taps go to screens through shell::routes: an article row opens its article with the
 * category's colour, and the header tiles open the activity list or the guess game.
 */
#include "LMRNewsListViews.h"

#include "platform/base/Geometry.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "shell/Function.h"
#include "shell/Palette.h"
#include "shell/Routes.h"

#include <QPainter>

namespace {
// The dividing line under a group's date: a thin bar, thick at its left end,
// that stretches in between.
QImage lineImage() {
    // Drawn at 240×4 and stretched by a ScaleToFill view to the cell's width minus 20 and 3 high,
    // so the solid head and faded tail keep their proportions: at a width of 375 the view is 355
    // wide and the head about 148 (355×100/240).
    QImage image(240, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, 100, 4), palette::Theme);
    // The tail is painted only on rows 1 and 2 and at 30% of the theme colour's alpha, so it reads
    // thinner and lighter than the head.
    p.fillRect(QRect(100, 1, 140, 2), palette::withAlpha(palette::Theme, 0.3));
    return image;
}
} // namespace

LMRNewsListCollectionViewFlowLayout::LMRNewsListCollectionViewFlowLayout(bool feedValues) {
    // Without feedValues the layout keeps the base class's values.
    if (!feedValues) return;
    const qreal w = platform::Screen::width();
    // At W = 375 the header is 375 × 108.75 and the footer 375 × 50.
    setHeaderReferenceSize(QSizeF(w, w * 0.25 + 15));
    setFooterReferenceSize(QSizeF(w, 50));
    setMinimumInteritemSpacing(0);
}

QSizeF daily::newsGroupSize(const LMRNewsDataModel& group) {
    const qreal w = platform::Screen::width();
    // Any non-post type, advertisement or not, is 65 high. A post group of 4 articles at W = 375
    // is 375 × (4×75 + 35) = 375 × 335.
    if (group.type != LMRNewsDataModel::LMRNewsDataTypePost) return QSizeF(w, 65);
    return QSizeF(w, LMRNewsListTableView::kRowHeight * group.list.size() +
                         LMRNewsListCollectionViewCell::kDateHeight);
}

// ------------------------------------------------------------ article row

LMRNewsListTableViewCell::LMRNewsListTableViewCell(QWidget* parent) : platform::TableViewCell(parent) {
    // Children are parented to the content view and placed only in resizeEvent. The loading colour
    // shows behind the cover wherever its picture does not cover it.
    QWidget* content = contentView();
    m_coverImage = new platform::ImageView(content);
    m_coverImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    m_coverImage->setCornerRadius(4);
    m_coverImage->setBackgroundColor(palette::PictureLoading);
    m_categoryView = new platform::View(content);
    m_categoryView->setCornerRadius(3);
    m_categoryView->setClipsToBounds(true);
    m_categoryLabel = new platform::Label(m_categoryView);
    m_categoryLabel->setTextColor(Qt::white);
    m_categoryLabel->setFont(palette::systemFont(palette::TextSize::Caption));
    m_categoryLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel = new platform::Label(content);
    m_titleLabel->setNumberOfLines(2);
    m_titleLabel->setTextColor(palette::TextDark);
    m_titleLabel->setFont(palette::systemFont(palette::TextSize::Body));
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void LMRNewsListTableViewCell::resizeEvent(QResizeEvent* event) {
    platform::TableViewCell::resizeEvent(event);
    // A fixed layout inside the 75-point row: the cover is 88×59 at the left, and the title runs
    // to 10 points from the right edge (w − 108 − 10). The badge sits under the title at 64×18,
    // with its label filling it.
    const int w = contentView()->width();
    m_coverImage->setGeometry(10, 8, 88, 59);
    m_titleLabel->setGeometry(108, 8, w - 118, 40);
    m_categoryView->setGeometry(108, 49, 64, 18);
    m_categoryLabel->setGeometry(0, 0, 64, 18);
}

// ------------------------------------------------------------ article table

LMRNewsListTableView::LMRNewsListTableView(QWidget* parent) : platform::TableView(Style::Plain, parent) {
    setDataSource(this);
    setDelegate(this);
    setRowHeight(kRowHeight);
    // Rows never scroll inside the table: the group cell is sized to fit every row, so the outer
    // collection does all the scrolling.
    setScrollEnabled(false);
    setSeparatorStyle(SeparatorStyle::None);
    // The identifier "cell" must match the one cellForRowAtIndexPath dequeues with.
    registerCell<LMRNewsListTableViewCell>(QStringLiteral("cell"));
}

// Replaces the articles and reloads at once; the group cell's data source calls this each time it
// fills a cell for a group.
void LMRNewsListTableView::setList(const QList<LMRNewsListModelPtr>& list) {
    m_list = list;
    reloadData();
}

int LMRNewsListTableView::numberOfRowsInSection(platform::TableView*, int) {
    return int(m_list.size());
}

platform::TableViewCell* LMRNewsListTableView::cellForRowAtIndexPath(platform::TableView*,
                                                                     const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMRNewsListTableViewCell*>(dequeueReusableCell(QStringLiteral("cell")));
    // value() returns a null pointer for a row outside the list, and such a row, or a null entry,
    // returns the cell unfilled.
    const LMRNewsListModelPtr article = m_list.value(indexPath.row());
    if (!article) return cell;
    cell->coverImage()->setImageWithURL(QUrl(article->coverImage));
    // The badge colour comes from the category text, the same colour didSelectRowAtIndexPath hands
    // to the article screen.
    cell->categoryView()->setBackgroundColor(Function::newsCategoryViewColor(article->category));
    cell->categoryLabel()->setText(article->category);
    cell->titleLabel()->setText(article->title);
    return cell;
}

std::optional<qreal> LMRNewsListTableView::heightForRowAtIndexPath(platform::TableView*,
                                                                   const platform::IndexPath&) {
    // kRowHeight here, in setRowHeight and in newsGroupSize keeps the row heights equal to the
    // space the group cell gives its table.
    return kRowHeight;
}

void LMRNewsListTableView::didSelectRowAtIndexPath(platform::TableView*,
                                                   const platform::IndexPath& indexPath) {
    const LMRNewsListModelPtr article = m_list.value(indexPath.row());
    if (!article) return;
    // The route carries the article's pid and its category colour.
    shell::routes::push(this, shell::routes::make(shell::routes::NewsArticle{
                                  article->pid, Function::newsCategoryViewColor(article->category)}));
}

// ------------------------------------------------------------ group cell

LMRNewsListCollectionViewCell::LMRNewsListCollectionViewCell(QWidget* parent)
    : platform::CollectionViewCell(parent) {
    QWidget* content = contentView();
    // A white background first, so the date, the divider and the table draw over it.
    m_backgroundImageView = new platform::ImageView(content);
    m_backgroundImageView->setBackgroundColor(Qt::white);
    m_timeLabel = new platform::Label(content);
    m_timeLabel->setTextColor(palette::Theme);
    m_timeLabel->setFont(palette::boldSystemFont(palette::TextSize::Callout));
    m_newsCellLine = new platform::ImageView(content);
    m_newsCellLine->setContentMode(platform::ImageView::ContentMode::ScaleToFill);
    m_newsCellLine->setImage(lineImage());
    m_tableView = new LMRNewsListTableView(content);
}

void LMRNewsListCollectionViewCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    const int w = width();
    m_backgroundImageView->setGeometry(0, 0, w, height());
    // The date takes the top 30 points and the 3-point divider sits at 30. The table starts at
    // kDateHeight (35) and fills the rest, which with newsGroupSize's height is exactly rows × 75.
    m_timeLabel->setGeometry(10, 0, 80, 30);
    m_newsCellLine->setGeometry(10, 30, w - 20, 3);
    m_tableView->setGeometry(0, kDateHeight, w, height() - kDateHeight);
}

// ------------------------------------------------------------ advertisement

LMRNewsListADCollectionViewCell::LMRNewsListADCollectionViewCell(QWidget* parent)
    : platform::CollectionViewCell(parent) {
    m_bgView = new platform::View(contentView());
    m_bgView->setCornerRadius(6);
    // Clipping makes the cover follow the background's 6-point rounded corners.
    m_bgView->setClipsToBounds(true);
    m_bgView->setBackgroundColor(palette::AdvertBackground);
    m_coverImage = new platform::ImageView(m_bgView);
    m_coverImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
}

void LMRNewsListADCollectionViewCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    // Inset 10 at each side and 5 top and bottom, so a 65-point advertisement item gives a 55-high
    // banner.
    m_bgView->setGeometry(10, 5, width() - 20, height() - 10);
    // The border: the frame shows half a point around the picture.
    m_coverImage->setGeometry(QRect(QPoint(), m_bgView->size()).adjusted(1, 1, -1, -1));
}

// ------------------------------------------------------------ header

LMRNewsListHeaderCollectionReusableView::LMRNewsListHeaderCollectionReusableView(QWidget* parent)
    : platform::CollectionReusableView(parent) {
    // Each tile is a rounded coloured view with a centred white label named "title", so
    // resizeEvent can find the label again without a member for it.
    auto entry = [this](const QString& title, const QColor& colour) {
        auto* view = new platform::View(this);
        view->setBackgroundColor(colour);
        view->setCornerRadius(6);
        auto* label = new platform::Label(title, view);
        label->setTextColor(Qt::white);
        label->setFont(palette::boldSystemFont(palette::TextSize::Headline));
        label->setAlignment(Qt::AlignCenter);
        label->setObjectName(QStringLiteral("title"));
        return view;
    };
    m_hotView = entry(QStringLiteral("热门活动"), palette::Theme);
    m_guessView = entry(QStringLiteral("每日猜图"), palette::Guess);
    // Each tile's tap calls hotTap or guessTap, which push their screens from this view.
    platform::onTap(m_hotView, [this] { hotTap(); });
    platform::onTap(m_guessView, [this] { guessTap(); });
}

void LMRNewsListHeaderCollectionReusableView::resizeEvent(QResizeEvent* event) {
    platform::CollectionReusableView::resizeEvent(event);
    // Two equal tiles with 10-point margins and a 10-point gap: a width of 375 gives w =
    // (375−30)/2 = 172 in integer division, with the second tile at x = 192.
    const int w = (width() - 30) / 2;
    const int h = height() - 20;
    m_hotView->setGeometry(10, 10, w, h);
    m_guessView->setGeometry(20 + w, 10, w, h);
    // Each label fills its tile, so its centred alignment centres the title in the tile.
    for (platform::View* v : {m_hotView.data(), m_guessView.data()})
        if (auto* label = v->findChild<platform::Label*>(QStringLiteral("title")))
            label->setGeometry(v->rect());
}

void LMRNewsListHeaderCollectionReusableView::hotTap() {
    shell::routes::push(this, shell::routes::make(shell::routes::ActivityList{}));
}

void LMRNewsListHeaderCollectionReusableView::guessTap() {
    shell::routes::push(this, shell::routes::make(shell::routes::GuessGame{}));
}
