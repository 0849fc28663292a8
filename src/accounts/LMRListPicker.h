#pragma once

#include "platform/ui/PickerView.h"
#include "platform/ui/View.h"

#include <QPointer>
#include <functional>

// A sheet from the bottom of the window with a wheel of rows and "完成": the
// row on the wheel when "完成" is tapped is picked. A tap on the dimmed part
// closes it without a pick. It opens from a view (`origin`), handed back with
// the pick.
class LMRListPicker : public platform::View {
    Q_OBJECT
public:
    using Picked = std::function<void(int row, QWidget* origin)>;

    // Shown over the window of `origin`, starting on `initialRow`.
    static LMRListPicker* show(const QStringList& rows, int initialRow, QWidget* origin, Picked picked);

    platform::PickerView* pickerView() const { return m_picker; }
    void done();
    void dismiss();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    LMRListPicker(QWidget* window, QWidget* origin, Picked picked);

    QPointer<platform::View> m_panel;
    QPointer<platform::PickerView> m_picker;
    QPointer<QWidget> m_origin;
    Picked m_picked;
};
