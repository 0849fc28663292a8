#pragma once

#include "community/LMRMessageListModel.h"
#include "platform/ui/TableView.h"
#include "shell/AttachableView.h"
#include "shell/ListHost.h"

#include <QPointer>

namespace platform {
class ActivityIndicatorView;
class ImageView;
class Label;
} // namespace platform

// One user who liked a painting: avatar (with the painter badge), nickname,
// how long ago.
class LMROriginalLikedListTableViewCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static const QString Identifier;
    static constexpr qreal kRowHeight = 46;

    explicit LMROriginalLikedListTableViewCell(QWidget* parent = nullptr);
    void setModel(const LMRMessageListModel& model);
    void prepareForReuse() override;

    platform::ImageView* avatarImage = nullptr;
    platform::ImageView* avatarVIcon = nullptr;
    platform::Label* nickNameLabel = nullptr;
    platform::ImageView* likedImageView = nullptr;
    platform::Label* timeLabel = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// The users who liked one painting, in the server's order, paged by the last
// like's id. A refused or failed page keeps the rows.
class LMROriginalLikedListTableView : public platform::TableView,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate {
    Q_OBJECT
public:
    explicit LMROriginalLikedListTableView(QWidget* parent = nullptr);
    using platform::TableView::cellForRowAtIndexPath;
    using platform::TableView::numberOfRowsInSection;

    const core::PaintingId& pid() const { return m_pid; }
    void setPid(const core::PaintingId& pid) { m_pid = pid; }
    // The first page (more false) or the one after the last row.
    void loadPage(bool more);

    const QList<LMRMessageListModelPtr>& rows() const { return m_rows.items(); }
    LoadState requestStatus() const { return m_rows.status(); }
    bool noMore() const { return m_rows.noMore(); }

signals:
    // A page with code 1 arrived (an empty one too).
    void pageShown();
    // A tap anywhere on the list.
    void tapped();

protected:
    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
                                                   const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRowAtIndexPath(platform::TableView* tableView,
                                                 const platform::IndexPath& indexPath) override;
    void pressEnded(const QPointF& point, bool tap) override;

private:
    core::PaintingId m_pid;
    shell::ListHost<LMRMessageListModel> m_rows;
};

// The liked-users popup over the whole window; a tap anywhere closes it.
//   auto* popup = LMROriginalLikedListView::instanceOriginalLikedListView();
//   popup->setPid(oid);
//   popup->show();
//   popup->setParent(view->window());
class LMROriginalLikedListView : public AttachableView {
    Q_OBJECT
public:
    static LMROriginalLikedListView* instanceOriginalLikedListView();
    // Makes a popup for `pid`, shows it and adds it to the window of `from`.
    static LMROriginalLikedListView* open(QWidget* from, const core::PaintingId& pid);

    const core::PaintingId& pid() const { return m_pid; }
    void setPid(const core::PaintingId& pid) { m_pid = pid; }
    // Hands the id to the list and asks for its first page. Hides
    // QWidget::show on purpose: the popup appears once it is added.
    void show();
    void tapClick();

    LMROriginalLikedListTableView* tableView() const { return m_tableView; }
    platform::ActivityIndicatorView* activity() const { return m_activity; }
    // Side margins of the list.
    int tableViewConstraintLeading() const { return m_margin; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    explicit LMROriginalLikedListView(QWidget* parent = nullptr);

    core::PaintingId m_pid;
    int m_margin = 0;
    bool m_closed = false;
    QPointer<platform::View> m_listFrame;
    QPointer<LMROriginalLikedListTableView> m_tableView;
    QPointer<platform::ActivityIndicatorView> m_activity;
};
