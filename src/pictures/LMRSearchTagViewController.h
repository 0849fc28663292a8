#pragma once

#include "LMRBenZiListCollectionView.h"
#include "LMRSearchResultListCollectionView.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

// The albums of one theme or of one search, as the album grid or, for the
// artbook themes, as the artbook list. Configured before it is pushed; it
// acts on its settings once, when its view loads.
class LMRSearchTagViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMRSearchTagViewController(QObject* parent = nullptr);

    void themePicture(const QString& tid) { m_tid = tid; }
    void search(const QString& keyword) { m_keyword = keyword; }
    QString keyword() const { return m_keyword; }
    QString tid() const { return m_tid; }
    QString themeTitle() const { return m_themeTitle; }
    void setThemeTitle(const QString& title) { m_themeTitle = title; }
    QString searchType() const { return m_searchType; }
    void setSearchType(const QString& type) { m_searchType = type; }
    bool benzi() const { return m_benzi; }
    void setBenzi(bool benzi) { m_benzi = benzi; }
    bool danxinben() const { return m_danxinben; }
    void setDanxinben(bool danxinben) { m_danxinben = danxinben; }

    LMRSearchResultListCollectionView* searchResultListCollectionView() const { return m_searchResultList; }
    LMRBenZiListCollectionView* benziCollectionView() const { return m_benziList; }

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    QString m_keyword;
    QString m_tid;
    QString m_themeTitle;
    QString m_searchType;
    bool m_benzi = false;
    bool m_danxinben = false;
    QPointer<LMRSearchResultListCollectionView> m_searchResultList;
    QPointer<LMRBenZiListCollectionView> m_benziList;
};
