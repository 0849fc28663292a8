#pragma once

#include "platform/ui/ScrollView.h"
#include "shell/ListPaging.h"
#include "support/Patience.h"

#include <QPointF>
#include <QTest>
#include <QWheelEvent>
#include <functional>

namespace testsupport {

// Spins the event loop until a paged list is no longer loading: its answer,
// or its failure, has been handled.
template <class List> bool pageSettled(const List* list) {
    return QTest::qWaitFor([list] { return list->requestStatus() != shell::ListPaging::Loading; },
                           kPatienceMs);
}

// The ids of the rows a list shows, in order.
template <class List> QStringList idsOf(const List* list) {
    QStringList out;
    for (const auto& row : list->rows())
        out << row->Id.toString();
    return out;
}

// Ends a drag where the list is, as a finger lifted there would: the
// delegate hears of it, then the list tells whoever watches its drags.
template <class List> void dragEnds(List* list) {
    if (list->delegate()) list->delegate()->scrollViewDidEndDragging(list, false);
    emit list->draggingEnded();
}

// Ends a drag with the list scrolled to `y`.
template <class List> void dragEndsAt(List* list, qreal y) {
    list->setContentOffset(QPointF(0, y));
    dragEnds(list);
}

// Ends a drag 50 points before the end of what the list holds.
template <class List> void dragNearTheEnd(List* list) {
    list->layoutIfNeeded();
    dragEndsAt(list, list->contentSize().height() - list->boundsSize().height() - 50);
}

// A drag of the user's with the pointer, from `from` to `to` in the list's
// viewport, in `steps` moves; `between` runs after each move (to let an
// answer in, say). The finger lifts at `to`.
inline void pointerDrag(platform::ScrollView* list, QPoint from, QPoint to, int steps = 6,
                        const std::function<void()>& between = {}) {
    QWidget* viewport = list->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    for (int i = 1; i <= steps; ++i) {
        QTest::mouseMove(viewport, from + (to - from) * i / steps);
        if (between) between();
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
}

// Notches of a mouse wheel over the list, one after the other (positive:
// towards the top); `between` runs after each. The run ends 150 ms after the
// last notch, on the scheduler's clock.
inline void wheelNotches(platform::ScrollView* list, int notches, const std::function<void()>& between = {}) {
    QWidget* viewport = list->viewport();
    const QPointF at = QRectF(viewport->rect()).center();
    for (int i = 0; i < qAbs(notches); ++i) {
        QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, notches > 0 ? 120 : -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &e);
        if (between) between();
    }
}

} // namespace testsupport

// How a list takes a refusal can be a column of data-driven tests.
Q_DECLARE_METATYPE(shell::ListPaging::Refused)
