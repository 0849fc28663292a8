#pragma once

#include "platform/ui/ViewController.h"

#include <QPointer>

#include "LMRTagsListCollectionView.h"

#include "shell/LMRAnalysisWebView.h"

// The stand-alone themes screen: the themes grid as its whole body.
class LMRTagViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMRTagViewController(QObject* parent = nullptr);

    LMRTagsListCollectionView* tagsListCollectionView() const { return m_tagsListCollectionView; }
    // The hidden page-view counter.
    LMRAnalysisWebView* analysisWebView() const { return m_analysisWebView; }
    void reloadTags();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    QPointer<LMRTagsListCollectionView> m_tagsListCollectionView;
    QPointer<LMRAnalysisWebView> m_analysisWebView;
};

// Makes the themes screen by name ("LMRTagViewController") and lets the
// themes cache be read.
namespace pictures {
void registerThemesScreens();
} // namespace pictures
