#pragma once

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/CollectionView.h"
#include "shell/ListHost.h"

#include <QPointer>

// The footer of the paged lists: an activity indicator that runs while more
// pages may come (a failed page stops it).
class LMRLoadingFooterCollectionReusableView : public platform::CollectionReusableView,
                                               public shell::ListFooter {
    Q_OBJECT
public:
    // The reuse identifier the lists register the footer under.
    static inline const QString Identifier = QStringLiteral("LMRLoadingFooterCollectionReusableView");
    explicit LMRLoadingFooterCollectionReusableView(QWidget* parent = nullptr);

    platform::ActivityIndicatorView* activityIndicator() const { return m_activityIndicator; }
    void start();
    void stop();
    void showListState(shell::FooterState state) override;
    bool showsNothing() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<platform::ActivityIndicatorView> m_activityIndicator;
};
