#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <optional>

// A rounded, bordered progress bar whose text changes colour where the fill
// ends: over the fill it takes the unfilled colour, over the rest the fill
// colour. Bottom to top: twoView (unfilled colour) with twoLabel (text in the
// fill colour), then oneView (fill colour, as wide as the progress, clipping)
// holding oneLabel (text in the unfilled colour, always the bar's full width).
class ZDProgressView : public platform::View {
    Q_OBJECT
public:
    explicit ZDProgressView(const QRect& frame, QWidget* parent = nullptr);

    // Lays the layers out again; a progress already set keeps its share of the new width.
    void setFrame(const QRect& frame);

    QColor noColor() const { return m_noColor; }
    void setNoColor(const QColor& color);
    QColor prsColor() const { return m_prsColor; }
    void setPrsColor(const QColor& color);
    // The fill is the bar's width times the value; a value above 1 fills the bar.
    double progressValue() const { return m_progress.value_or(1.0); }
    void setProgressValue(double value);
    QString text() const { return m_oneLabel->text(); }
    void setText(const QString& text);
    QFont textFont() const { return m_oneLabel->font(); }
    void setTextFont(const QFont& font);
    int borderWidth() const { return m_borderWidth; }
    void setBorderWidth(int width);

    platform::View* oneView() const { return m_oneView; }
    platform::View* twoView() const { return m_twoView; }
    platform::Label* oneLabel() const { return m_oneLabel; }
    platform::Label* twoLabel() const { return m_twoLabel; }

private:
    void zdInit();
    void zdFrame(const QRect& frame);
    void applyProgress();

    platform::View* m_twoView = nullptr;
    platform::Label* m_twoLabel = nullptr;
    platform::View* m_oneView = nullptr;
    platform::Label* m_oneLabel = nullptr;
    QWidget* m_border = nullptr;
    QColor m_noColor, m_prsColor;
    int m_borderWidth = 1;
    std::optional<double> m_progress; // unset: the bar shows full, as built
};
