/*
 * Shows one daily post as a collection: a post header on top, comment cells and a loading footer
 * supplied through a community::CommentDetailHost, with the view serving as its own data source
 * and delegate. loadDailyDetail clears the current post, then lets the host fetch the post and its
 * comments; when the post arrives its like state goes to the reaction store and the header height
 * is computed. Until then the header is zero high and hidden. Sign-in and sign-out fill the header
 * again from the same post.
 */
#include "LMRDalilyDetailCollectionView.h"

#include "core/ReactionStore.h"

#include "DailyRequests.h"
#include "LMRDailyDetailOwner.h"
#include "LMRDalilyCollectionDetailHeaderView.h"
#include "core/LMRConstant.h"
#include "platform/base/Geometry.h"
#include "platform/base/NotificationCenter.h"

namespace {}

LMRDalilyDetailCollectionView::LMRDalilyDetailCollectionView(QWidget* parent, LMRDailyDetailOwner* owner)
    : platform::CollectionView(nullptr, parent), m_owner(owner) {
    setBackgroundColor(Qt::transparent);
    // A 10-point bottom inset and zero spacing let comment cells sit edge to edge with room below
    // the last; the footer is always 50 high.
    setContentInset(QMarginsF(0, 0, 0, 10));
    setAlwaysBounceVertical(true);
    flowLayout()->setMinimumLineSpacing(0);
    flowLayout()->setMinimumInteritemSpacing(0);
    flowLayout()->setFooterReferenceSize(QSizeF(platform::Screen::width(), 50));
    registerSupplementaryView<LMRDalilyCollectionDetailHeaderView>(
        platform::ElementKind::Header, LMRDalilyCollectionDetailHeaderView::Identifier);
    registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(
        platform::ElementKind::Footer, LMRLoadingFooterCollectionReusableView::Identifier);
    community::CommentListHost::registerCells(this);

    m_host = new community::CommentDetailHost(this, community::threads::dailyDetail);
    // A reply starts only through the owner; with no owner the handler answers false, and the
    // comment model itself is not used.
    m_host->commentList()->setReplyHandler([this](const LMRCommentModelPtr&, const QString& placeholder) {
        return m_owner && m_owner->beginReply(placeholder);
    });
    auto& center = platform::NotificationCenter::defaultCenter();
    // Both sign-in and sign-out refill the header, since its delete action is for the post's
    // author only.
    for (const char* name : {LMRConstant::NotificationLoginSuccess, LMRConstant::NotificationLogoutSuccess})
        center.addObserver(this, QString::fromLatin1(name),
                           [this](const platform::Notification&) { refillHeader(); });
    setDataSource(this);
    setDelegate(this);
}

void LMRDalilyDetailCollectionView::loadDailyDetail(const core::PostId& pid, Success success,
                                                    Failure failure) {
    m_pid = pid;
    // Clearing the post and height first collapses and hides the header while the new post loads,
    // so the previous post never shows under the new id.
    m_detailModel = nullptr;
    m_headerViewHeight = 0;
    using Post = LMRDailyDetailModelPtr;
    m_host->load<Post>(
        pid.toString(),
        [pid](QObject* context, auto ok, auto notOk) {
            // Refused (or a post that is not an object): no comment is asked for.
            daily::fetchPostDetail(pid, context, ok, notOk);
        },
        [this](const Post& post) {
            // The server's word on the post's like.
            reactions::Store::shared().heard(post->oid,
                                             LMRDalilyCollectionDetailHeaderView::likeState(*post));
            m_detailModel = post;
            // The height is computed once per post here and only read by
            // referenceSizeForHeaderInSection.
            m_headerViewHeight = LMRDalilyCollectionDetailHeaderView::heightFor(*m_detailModel);
        },
        std::move(success), std::move(failure));
}

int LMRDalilyDetailCollectionView::numberOfItemsInSection(platform::CollectionView*, int) {
    return m_host->commentList()->numberOfItems();
}

platform::CollectionViewCell*
LMRDalilyDetailCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                      const platform::IndexPath& indexPath) {
    return m_host->commentList()->cellForItem(indexPath);
}

std::optional<QSizeF>
LMRDalilyDetailCollectionView::sizeForItemAtIndexPath(platform::CollectionView*,
                                                      const platform::IndexPath& indexPath) {
    return m_host->commentList()->sizeForItem(indexPath.item);
}

std::optional<QSizeF>
LMRDalilyDetailCollectionView::referenceSizeForHeaderInSection(platform::CollectionView*, int) {
    // Zero height until a post has arrived, matching the header being hidden.
    return QSizeF(platform::Screen::width(), m_detailModel ? m_headerViewHeight : 0);
}

platform::CollectionReusableView* LMRDalilyDetailCollectionView::viewForSupplementaryElement(
    platform::CollectionView*, platform::ElementKind kind, const platform::IndexPath& indexPath) {
    if (kind == platform::ElementKind::Footer) {
        auto* footer = qobject_cast<LMRLoadingFooterCollectionReusableView*>(dequeueReusableSupplementaryView(
            kind, LMRLoadingFooterCollectionReusableView::Identifier, indexPath));
        // Every dequeued footer is handed to the host anew, since a dequeue may return a different
        // view.
        m_host->setFooter(footer);
        return footer;
    }
    auto* header = qobject_cast<LMRDalilyCollectionDetailHeaderView*>(
        dequeueReusableSupplementaryView(kind, LMRDalilyCollectionDetailHeaderView::Identifier, indexPath));
    if (!header) return nullptr;
    // The last dequeued header is kept so refillHeader can reach it.
    m_headerView = header;
    header->setOwner(m_owner);
    header->setVisible(bool(m_detailModel));
    // Filling only when the post changed keeps a re-dequeued header from being rebuilt on every
    // scroll; refillHeader forces a refill.
    if (m_detailModel && header->detailModel() != m_detailModel) header->setDetailModel(m_detailModel);
    return header;
}

void LMRDalilyDetailCollectionView::refillHeader() {
    // Does nothing before a header has been dequeued or a post loaded.
    if (m_headerView && m_detailModel) m_headerView->setDetailModel(m_detailModel);
}

void LMRDalilyDetailCollectionView::scrollViewDidScroll(platform::ScrollView*) {
    // Scrolling is passed on to the comment host so it can react to the position.
    m_host->scrolled();
}
