/*
 * Shows a dimmed full-window sheet with a picker wheel that reports the chosen row to a callback.
 * show parents the sheet to the origin's window, fills the wheel, clamps the starting row and
 * raises the sheet over the window. resizeEvent keeps the white panel at the bottom. done reads
 * the row, closes the sheet, and then calls back.
 */
#include "LMRListPicker.h"

#include "platform/ui/Button.h"
#include "shell/Palette.h"

#include <QMouseEvent>

namespace {
constexpr int kBarHeight = 44;
// 44 for the "完成" bar plus 216 for the wheel gives a 260-high panel.
constexpr int kPanelHeight = kBarHeight + 216;
} // namespace

LMRListPicker* LMRListPicker::show(const QStringList& rows, int initialRow, QWidget* origin, Picked picked) {
    if (!origin) return nullptr;
    auto* sheet = new LMRListPicker(origin->window(), origin, std::move(picked));
    sheet->m_picker->setRows(rows);
    // With 5 rows, an initialRow of 9 becomes 4. An empty list selects row 0.
    sheet->m_picker->selectRow(qBound(0, initialRow, qMax(0, int(rows.size()) - 1)));
    sheet->setGeometry(origin->window()->rect());
    sheet->QWidget::show();
    sheet->raise();
    return sheet;
}

LMRListPicker::LMRListPicker(QWidget* window, QWidget* origin, Picked picked)
    : platform::View(window), m_origin(origin), m_picked(std::move(picked)) {
    setBackgroundColor(palette::Dim);
    m_panel = new platform::View(this);
    m_panel->setBackgroundColor(Qt::white);
    auto* doneButton = new platform::Button(m_panel);
    doneButton->setTitle(QStringLiteral("完成"));
    doneButton->setTitleColor(palette::Theme);
    doneButton->setFont(palette::systemFont(palette::TextSize::Subhead));
    doneButton->setObjectName(QStringLiteral("done"));
    connect(doneButton, &platform::Button::clicked, this, &LMRListPicker::done);
    m_picker = new platform::PickerView(m_panel);
}

void LMRListPicker::resizeEvent(QResizeEvent* event) {
    platform::View::resizeEvent(event);
    m_panel->setGeometry(0, height() - kPanelHeight, width(), kPanelHeight);
    // The button is found by its object name, since no member keeps it.
    if (auto* doneButton = m_panel->findChild<platform::Button*>(QStringLiteral("done")))
        doneButton->setGeometry(width() - 70, 0, 60, kBarHeight);
    m_picker->setGeometry(0, kBarHeight, width(), kPanelHeight - kBarHeight);
}

void LMRListPicker::mousePressEvent(QMouseEvent* event) {
    // Presses inside the panel are left to the panel's own children.
    if (!m_panel->geometry().contains(event->position().toPoint())) dismiss();
}

void LMRListPicker::done() {
    const int row = m_picker->selectedRow();
    // Copies are taken first because dismiss clears m_picked. The guarded origin reaches the
    // callback as null if it is gone.
    const Picked picked = m_picked;
    QPointer<QWidget> origin = m_origin;
    dismiss();
    // A negative row, with nothing selected, calls back nothing.
    if (picked && row >= 0) picked(row, origin);
}

void LMRListPicker::dismiss() {
    m_picked = nullptr;
    removeFromSuperview();
}
