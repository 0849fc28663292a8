/*
 * Declares the hot tags screen. It holds its grid through a QPointer, so collectionView returns
 * null once the grid is destroyed.
 */
#pragma once

#include "LMROriginalTagCollectionView.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

// The hot tags screen, "#画作标签#".
class LMROriginalTagViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMROriginalTagViewController(QObject* parent = nullptr);
    LMROriginalTagCollectionView* collectionView() const { return m_grid; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    QPointer<LMROriginalTagCollectionView> m_grid;
};
