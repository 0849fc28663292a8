#pragma once

#include "platform/ActivityIndicatorView.h"
#include "platform/CollectionView.h"

#include <QPointer>

// The footer of the paged lists: an activity indicator that runs while more
// pages may come.
class LMRLoadingFooterCollectionReusableView : public platform::CollectionReusableView {
    Q_OBJECT
public:
    explicit LMRLoadingFooterCollectionReusableView(QWidget* parent = nullptr);

    platform::ActivityIndicatorView* activityIndicator() const { return m_activityIndicator; }
    void start();
    void stop();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<platform::ActivityIndicatorView> m_activityIndicator;
};
