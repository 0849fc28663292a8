/*
 * Builds a collection view that passes its data-source and delegate calls to a CommentListHost
 * over one thread, and a world that serves fake pictures and shows that list on the screen's view.
 * ListWorld::show sets up the first page's reply, then creates the thread and the list, loads the
 * page, waits for it, lays the list out and clears the request log. Each test therefore starts
 * from a drawn list with an empty log.
 */
#pragma once

#include "CommentsTestKit.h"
#include "community/CommentListHost.h"
#include "platform/base/ImageLoader.h"
#include "support/Pictures.h"

// A small list that shows a thread through the shared comment helper, as
// the detail screens' lists do, filling its screen.
namespace comments {

class TestCommentList : public platform::CollectionView,
                        public platform::CollectionViewDataSource,
                        public platform::CollectionViewDelegate {
public:
    community::CommentListHost* host;

    TestCommentList(community::CommentThread* thread, QWidget* parent)
        : platform::CollectionView(nullptr, parent) {
        // The host's cell kinds are registered on this view before the host is created or any cell
        // is asked for.
        community::CommentListHost::registerCells(this);
        host = new community::CommentListHost(this, thread);
        // With zero line spacing, only the host's item sizes decide where each comment sits.
        flowLayout()->setMinimumLineSpacing(0);
        setDataSource(this);
        setDelegate(this);
    }
    int numberOfItemsInSection(platform::CollectionView*, int) override { return host->numberOfItems(); }
    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView*,
                                                         const platform::IndexPath& indexPath) override {
        return host->cellForItem(indexPath);
    }
    std::optional<QSizeF> sizeForItemAtIndexPath(platform::CollectionView*,
                                                 const platform::IndexPath& indexPath) override {
        // Only the item index reaches the host, because the list has one section.
        return host->sizeForItem(indexPath.item);
    }
    void scrollViewDidScroll(platform::ScrollView*) override { host->scrollViewDidScroll(); }

    // Returns the visible cell for the item in section 0. It returns null when the item has no
    // cell or its cell is not a comment cell.
    community::CommentCellBase* cell(int item) const {
        return dynamic_cast<community::CommentCellBase*>(
            platform::CollectionView::cellForItemAtIndexPath(platform::IndexPath{0, item}));
    }
};

struct ListWorld : World {
    community::CommentThread* thread = nullptr;
    TestCommentList* list = nullptr;

    ListWorld() {
        // Clearing the image cache makes each world fetch its pictures again through the fake
        // server below.
        platform::ImageLoader::shared().clearMemory();
        api.on("GET", "/pic/avatar.jpg",
               FakeReply::raw(testsupport::jpeg(QColor("#5BC0DE"), 40, 40), "image/jpeg"));
        api.on("GET", "/pic/photo.jpg",
               FakeReply::raw(testsupport::jpeg(QColor("#F0AD4E"), 60, 40), "image/jpeg"));
        api.on("GET", "/pic/quoted.jpg",
               FakeReply::raw(testsupport::jpeg(QColor("#9B59B6"), 60, 40), "image/jpeg"));
        // A picture that answers 404, for tests of a download that fails.
        api.on("GET", "/pic/gone.jpg", FakeReply{404, "no"});
    }
    // Gives the absolute address of one picture by its bare name: pic("photo") ends in
    // /pic/photo.jpg.
    QString pic(const QString& name) const { return api.baseUrl() + "/pic/" + name + ".jpg"; }

    // A painting thread holding `page`, shown in a list on the screen.
    bool show(const QList<QJsonObject>& firstPage) {
        api.on("GET", kPage, FakeReply::json(comments::page(firstPage)));
        thread = World::thread(community::threads::painting);
        list = new TestCommentList(thread, screen->view());
        // Below the navigation bar, which the screen's view extends under.
        list->setGeometry(screen->view()->rect().adjusted(0, 64, 0, 0));
        list->show();
        thread->loadFirstPage();
        // Returns false if the page is still loading when the patience limit runs out.
        if (!pageEnds(thread)) return false;
        list->layoutIfNeeded();
        // The log is cleared after layout, so tests count only the requests that their own steps
        // make.
        api.clearLog();
        return true;
    }
};

} // namespace comments
