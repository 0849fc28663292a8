#pragma once

#include "platform/ViewController.h"

#include <QPointer>

#include "LMRTagsListCollectionView.h"

// The stand-alone themes screen: the themes grid as its whole body.
class LMRTagViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMRTagViewController(QObject* parent = nullptr);

    LMRTagsListCollectionView* tagsListCollectionView() const { return m_tagsListCollectionView; }
    void reloadTags();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    QPointer<LMRTagsListCollectionView> m_tagsListCollectionView;
};

// Makes the themes screen by name ("LMRTagViewController") and lets the
// themes cache be read.
void registerThemesScreens();
