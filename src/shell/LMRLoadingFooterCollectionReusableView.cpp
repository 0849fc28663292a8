/*
 * Footer for the paged lists: a gray activity indicator made in the constructor, kept centred on
 * every resize, and run or stopped from the list's footer state. Only the Running state starts it;
 * every other state stops it.
 */
#include "LMRLoadingFooterCollectionReusableView.h"

LMRLoadingFooterCollectionReusableView::LMRLoadingFooterCollectionReusableView(QWidget* parent)
    : platform::CollectionReusableView(parent), m_activityIndicator(new platform::ActivityIndicatorView(
                                                    platform::ActivityIndicatorView::Style::Gray, this)) {}

void LMRLoadingFooterCollectionReusableView::start() {
    m_activityIndicator->startAnimating();
}

void LMRLoadingFooterCollectionReusableView::stop() {
    m_activityIndicator->stopAnimating();
}

void LMRLoadingFooterCollectionReusableView::showListState(shell::FooterState state) {
    if (state == shell::FooterState::Running)
        start();
    else
        stop();
}

bool LMRLoadingFooterCollectionReusableView::showsNothing() const {
    // True once the indicator object has been destroyed (the QPointer then reads null), or while
    // it is hidden.
    return !m_activityIndicator || m_activityIndicator->isHidden();
}

void LMRLoadingFooterCollectionReusableView::resizeEvent(QResizeEvent* event) {
    platform::CollectionReusableView::resizeEvent(event);
    const QSize s = m_activityIndicator->size();
    // Centres the indicator in the footer; for example, a 320×44 footer with a 20×20 indicator
    // puts it at (150, 12).
    m_activityIndicator->move((width() - s.width()) / 2, (height() - s.height()) / 2);
}
