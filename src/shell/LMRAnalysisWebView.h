#pragma once

#include "platform/web/WebView.h"

#include <QRect>
#include <QString>

// A hidden web view that loads the page of the two outside web-analytics
// scripts with a screen's URL as the page's location, so that a visit of the
// screen counts as a page view. Screens make it at (-1, -1, 1, 1) and add it
// to their view.
//
// The outside services cannot be reached from here: their script addresses
// name hosts that never resolve, so the page loads locally, inserts the
// script elements as it would, and those fetches fail.
class LMRAnalysisWebView : public platform::WebView {
    Q_OBJECT
public:
    explicit LMRAnalysisWebView(const QRect& frame, QWidget* parent = nullptr);

    QString requestURL() const { return m_requestURL; }
    // Stores the URL and loads the page once with it as the base (at launch,
    // once the first frame has been drawn).
    void setRequestURL(const QString& url);
    // A counter at (-1, -1, 1, 1) in `view`, counting a visit of `url`.
    static LMRAnalysisWebView* addTo(QWidget* view, const QString& url);

    // The page, for a base whose scheme the first script's address takes.
    static QString pageHtml();

private:
    QString m_requestURL;
};
