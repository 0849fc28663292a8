#pragma once

#include "LMRNewsListCollectionView.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

// The root of the tab "资讯": the news feed, and "更多" for the more-news lists.
class LMRNewsViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMRNewsViewController(QObject* parent = nullptr);
    LMRNewsListCollectionView* newsListCollectionView() const { return m_list; }
    void moreNewsTap();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    QPointer<LMRNewsListCollectionView> m_list;
};
