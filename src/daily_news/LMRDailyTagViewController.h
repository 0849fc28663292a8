#pragma once

#include "LMRDailyLists.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

// The posts of one topic. Its keyword (a topic with its marks, "#name#") may
// change while a screen above covers it: every appearance shows the keyword as
// the title and asks for the topic's first page.
class LMRDailyTagViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMRDailyTagViewController(QObject* parent = nullptr);

    QString keyword() const { return m_keyword; }
    void setKeyword(const QString& keyword) { m_keyword = keyword; }
    LMRDailyTagCollectionView* tagCollectionView() const { return m_tagCollectionView; }
    // The way back here with another topic, which the list hands to the
    // posts it opens.
    LMRDailyTopicReturn wayBack();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    QString m_keyword;
    QString m_shownKeyword;
    QPointer<LMRDailyTagCollectionView> m_tagCollectionView;
};

// A screen that holds one daily list on its own: the wall list, or an
// all-list of a type no screen of the tab holds.
class LMRDailyListHostViewController : public platform::ViewController {
    Q_OBJECT
public:
    enum class Kind { Wall, All };
    LMRDailyListHostViewController(Kind kind, qint64 type, QObject* parent = nullptr);

    LMRDailyListView* list() const { return m_list; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    Kind m_kind;
    qint64 m_type;
    QPointer<LMRDailyListView> m_list;
};
