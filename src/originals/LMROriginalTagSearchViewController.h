#pragma once

#include "LMROriginalPaintingCollectionView.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

// The paintings of one tag; the title is the tag with its marks.
class LMROriginalTagSearchViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMROriginalTagSearchViewController(QObject* parent = nullptr);
    QString keyword() const { return m_keyword; }
    void setKeyword(const QString& keyword) { m_keyword = keyword; }
    LMROriginalPaintingCollectionView* collectionView() const { return m_list; }
    // The way back here with another tag, which the list hands to the
    // painting details it opens.
    TagSearchReturn wayBack();

protected:
    void viewDidLoad() override;
    // Title and first page each time, so a keyword set while covered shows.
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    QString m_keyword;
    QPointer<LMROriginalPaintingCollectionView> m_list;
};
