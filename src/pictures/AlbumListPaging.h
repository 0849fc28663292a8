#pragma once

#include "LMRSearchResultListModel.h"
#include "shell/ListPaging.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace platform {
class ScrollView;
}

enum LMRRequestStatus { LMRRequestStatusLoading = 1, LMRRequestStatusIdle = 2, LMRRequestStatusFailed = 3 };

// A theme's album grid, the search results and the artbook lists: the first
// page of a theme or a search and the next page after the last album held,
// on the shared list rules. `reload` runs whenever the albums held change (an
// empty page too), so the owner redraws.
class AlbumListPaging : public QObject {
    Q_OBJECT
public:
    explicit AlbumListPaging(std::function<void()> reload, QObject* parent = nullptr);

    const QList<LMRSearchResultListModelPtr>& pictureData() const { return m_pictureData; }
    int requestStatus() const { return m_paging.status(); }
    bool noMore() const { return m_paging.noMore(); }
    QString keywork() const { return m_keywork; }
    QString tid() const { return m_tid; }
    QString searchType() const { return m_searchType; }
    void setSearchType(const QString& type) { m_searchType = type; }
    // The artbook list asks for a theme's pages with raw replies.
    void setRawThemeReplies(bool raw) { m_rawThemeReplies = raw; }

    // Clear the list and load the first page.
    void themePicture(const QString& tid);
    void search(const QString& keyword);
    // The first page (more false) or the next one.
    void themePictureByUpdate(bool more);
    void searchPictureByUpdate(bool more);
    // The next page when the list has been scrolled near its end.
    void loadMoreIfNeeded(const platform::ScrollView* list);

private:
    void clear();
    void load(shell::ListPaging::Request request, bool more);

    std::function<void()> m_reload;
    QList<LMRSearchResultListModelPtr> m_pictureData;
    shell::ListPaging m_paging;
    bool m_rawThemeReplies = false;
    QString m_keywork;
    QString m_tid;
    QString m_searchType;
};
