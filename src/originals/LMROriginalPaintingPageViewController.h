/*
 * Declares the controller that shows the painting feed inside another screen. Through
 * shell::CachedPage, that screen can ask the page to refresh from cache.
 */
#pragma once

#include "LMROriginalPaintingCollectionView.h"
#include "platform/ui/ViewController.h"
#include "shell/CachedPage.h"

#include <QPointer>

// The feed as a page of another screen (the community tab's "画作").
class LMROriginalPaintingPageViewController : public platform::ViewController, public shell::CachedPage {
    Q_OBJECT
public:
    explicit LMROriginalPaintingPageViewController(QObject* parent = nullptr);
    LMROriginalPaintingCollectionView* paintingCollectionView() const { return m_list; }
    void fetchPageDataByCache() override;

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    // Null until viewDidLoad creates the list.
    QPointer<LMROriginalPaintingCollectionView> m_list;
};
