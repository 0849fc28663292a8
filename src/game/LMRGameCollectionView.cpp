/*
 * Shows one activity's detail: a header for the activity above its comments, with a flow layout
 * that brings newly inserted comments in from the list's lower edge. Loading goes through a
 * CommentDetailHost, which fetches the activity and then pages its comments. The view keeps the
 * activity it gets and, for type 1, fetches the prize winners and reloads. The host supplies item
 * counts, cells, row heights and the footer, while this view supplies the header and its height,
 * which depends on whether an activity is held and on its type.
 */
#include "LMRGameCollectionView.h"

#include "GameRequests.h"
#include "LMRGameHeaderCollectionRV.h"
#include "platform/base/Geometry.h"
#include "platform/ui/ViewController.h"
#include "shell/Function.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"

const QString LMRGameCollectionView::kCommentCellIdentifier = QStringLiteral("gameCommentCVCell");
const QString LMRGameCollectionView::kReplyCellIdentifier =
    QStringLiteral("LMRReplyCommentCollectionViewCell");
const QString LMRGameCollectionView::kHeaderIdentifier = QStringLiteral("gameCVHeader");
const QString LMRGameCollectionView::kFooterIdentifier = QStringLiteral("gameLoadingFooter");

namespace {
// The part of the header height that is not the cover (half the width), and
// the prize winners' strip with the room above it, shown for type 1 only.
constexpr qreal kHeaderBelowCover = LMRGameCollectionViewFL::kHeaderHeight - 160 + 25;
constexpr qreal kWinnersStrip =
    LMRGameHeaderCollectionRV::kLeaderViewHeight + LMRGameHeaderCollectionRV::kLeaderViewTop;
} // namespace

// ---------------------------------------------------------------------------
// Layout

LMRGameCollectionViewFL::LMRGameCollectionViewFL() {
    // Every size is a full screen width wide; the item height is only a default, since
    // sizeForItemAtIndexPath asks the thread for each row's own height.
    const qreal width = platform::Screen::width();
    setHeaderReferenceSize(QSizeF(width, kHeaderHeight));
    setFooterReferenceSize(QSizeF(width, kFooterHeight));
    setItemSize(QSizeF(width, kItemHeight));
    setMinimumLineSpacing(kLineSpacing);
}

void LMRGameCollectionViewFL::prepareForCollectionViewUpdates(const QList<platform::IndexPath>& inserted) {
    // Kept until each path's item appears; only these paths get the entry animation.
    m_indexPathsToAnimate.append(inserted);
}

std::optional<platform::LayoutAttributes>
LMRGameCollectionViewFL::initialLayoutAttributesForAppearingItem(const platform::IndexPath& indexPath) {
    // removeOne both checks and consumes the path, so an item animates in once per insertion; any
    // other item appears with the default attributes.
    if (!m_indexPathsToAnimate.removeOne(indexPath)) return std::nullopt;
    std::optional<platform::LayoutAttributes> attributes = layoutAttributesForItem(indexPath);
    platform::CollectionView* list = collectionView();
    // Without attributes or a list there is nothing to move, so the attributes go back as they
    // are.
    if (!attributes || !list) return attributes;
    // Starts centred on the lower edge of what the list shows.
    const QRectF bounds = list->bounds();
    attributes->frame.moveCenter(QPointF(bounds.center().x(), bounds.bottom()));
    return attributes;
}

// ---------------------------------------------------------------------------
// List

LMRGameCollectionView::LMRGameCollectionView(QWidget* parent, LMRGameCommentInput* input)
    : platform::CollectionView(new LMRGameCollectionViewFL, parent),
      m_layout(static_cast<LMRGameCollectionViewFL*>(collectionViewLayout())), m_input(input),
      m_host(new community::CommentDetailHost(this, community::threads::activity)) {
    // The same two identifiers are registered as cells here and handed to the comment list, which
    // dequeues with them, so they must match.
    community::CommentListHost::registerCells(this, kCommentCellIdentifier, kReplyCellIdentifier);
    m_host->commentList()->setCellIdentifiers(kCommentCellIdentifier, kReplyCellIdentifier);
    registerSupplementaryView<LMRGameHeaderCollectionRV>(platform::ElementKind::Header, kHeaderIdentifier);
    registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(platform::ElementKind::Footer,
                                                                      kFooterIdentifier);
    // A reply chosen in the comment list starts in the screen's text view; the returned bool tells
    // the list whether it began.
    m_host->commentList()->setReplyHandler(
        [this](const LMRCommentModelPtr& comment, const QString& placeholder) {
            return startReply(comment, placeholder);
        });
    setContentInset(QMarginsF(0, 0, 0, kBottomInset));
    setAlwaysBounceVertical(true);
    // The view answers for itself as data source and delegate, passing comment rows through to the
    // host.
    setDataSource(this);
    setDelegate(this);
}

qreal LMRGameCollectionView::headerHeight(qreal width, qint64 type) {
    // Example: a width of 320 with type 1 gives 160 + (446 - 160 + 25) = 160 + 311 = 471; any
    // other type subtracts the winners' strip from that.
    return width * 0.5 + kHeaderBelowCover - (type == 1 ? 0 : kWinnersStrip);
}

LMRGameHeaderCollectionRV* LMRGameCollectionView::headerView() const {
    // Whatever sits in the header's place in section 0, or null when there is none or it is not
    // the header class.
    return qobject_cast<LMRGameHeaderCollectionRV*>(supplementaryView(platform::ElementKind::Header, 0));
}

void LMRGameCollectionView::loadActivityInfo(const core::ActivityId& activityID, Success success,
                                             Failure failure) {
    // The old activity is dropped first, so the header has nothing to show and a winners reply for
    // an earlier activity finds a different m_activity and does nothing.
    m_activityID = activityID;
    m_activity.reset();
    using Activity = game::LMRActivityInfoModelPtr;
    // The host sends the detail request, hands a received activity to the lambda below, and
    // reports through success or failure.
    m_host->load<Activity>(
        activityID.toInt(), // the thread holds nothing until the activity has loaded
        [activityID](QObject* context, auto ok, auto notOk) {
            // Refused, or no activity in it: no comment is asked for.
            game::LMRGameRequests::activityDetail(activityID, context, ok, notOk);
        },
        [this](const Activity& activity) {
            m_activity = activity;
            // Only type 1 shows prize winners, so only it asks for them.
            if (m_activity->type == 1) loadActivityLearboard();
        },
        std::move(success), std::move(failure));
}

void LMRGameCollectionView::loadActivityLearboard() {
    if (!m_activity) return;
    // Captured so that a reply arriving after another activity has loaded can be told apart and
    // ignored.
    const game::LMRActivityInfoModelPtr activity = m_activity;
    QPointer<LMRGameCollectionView> self = this;
    game::LMRGameRequests::activityPrizeUsers(
        m_activityID, this, [self, activity](const QList<game::LMRActivityPrizeUserModelPtr>& winners) {
            // The list may have gone, or loaded another activity, while the winners were being
            // fetched.
            if (!self || self->m_activity != activity) return;
            // The winners go into the shared activity record itself, so the header sees them on
            // reload; a failure leaves them as they were.
            activity->prizeUser = winners;
            self->reloadData();
        });
}

bool LMRGameCollectionView::startReply(const LMRCommentModelPtr& comment, const QString& placeholder) {
    // Only the placeholder names the reply; the comment itself is not read here.
    Q_UNUSED(comment)
    platform::TextView* textView = m_input ? m_input->commentTextView() : nullptr;
    // With no input, or a text view that cannot take focus, no reply starts and false goes back to
    // the comment list.
    if (!textView || !textView->becomeFirstResponder()) return false;
    // Clears any earlier draft so the reply starts empty.
    textView->setText(QString());
    textView->setPlaceholder(placeholder);
    return true;
}

int LMRGameCollectionView::numberOfItemsInSection(platform::CollectionView*, int) {
    // One section, all of its items comments from the host.
    return m_host->commentList()->numberOfItems();
}

platform::CollectionViewCell*
LMRGameCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                              const platform::IndexPath& indexPath) {
    return m_host->commentList()->cellForItem(indexPath);
}

platform::CollectionReusableView*
LMRGameCollectionView::viewForSupplementaryElement(platform::CollectionView*, platform::ElementKind kind,
                                                   const platform::IndexPath& indexPath) {
    if (kind == platform::ElementKind::Header) {
        // No header view until the activity is held; its room stays.
        if (!m_activity) return nullptr;
        auto* header = qobject_cast<LMRGameHeaderCollectionRV*>(
            dequeueReusableSupplementaryView(kind, kHeaderIdentifier, indexPath));
        if (header) header->setActivityInfoModel(m_activity);
        return header;
    }
    auto* footer = qobject_cast<LMRLoadingFooterCollectionReusableView*>(
        dequeueReusableSupplementaryView(kind, kFooterIdentifier, indexPath));
    // The host keeps the footer to show paging state; any kind other than the header gets a
    // footer.
    m_host->setFooter(footer);
    return footer;
}

std::optional<QSizeF> LMRGameCollectionView::sizeForItemAtIndexPath(platform::CollectionView*,
                                                                    const platform::IndexPath& indexPath) {
    // Width from the layout, height from the comment thread for this row, so each comment takes
    // its own height.
    return QSizeF(m_layout->itemSize().width(), m_host->thread()->heightAt(indexPath.item));
}

std::optional<QSizeF> LMRGameCollectionView::referenceSizeForHeaderInSection(platform::CollectionView*, int) {
    // The header's room is kept while the activity is awaited; without one
    // there is nothing to keep it for, and the list shows nothing.
    if (!m_activity && m_host->requestStatus() != shell::ListPaging::Loading) return QSizeF(0, 0);
    // While the activity is awaited type 0 is used, so the kept room is the shorter height without
    // the winners' strip.
    return QSizeF(m_layout->headerReferenceSize().width(),
                  headerHeight(platform::Screen::width(), m_activity ? m_activity->type : 0));
}

void LMRGameCollectionView::scrollViewDidScroll(platform::ScrollView*) {
    // The scroll goes to the host, which drives the paging of further comments.
    m_host->scrolled();
}
