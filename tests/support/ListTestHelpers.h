#pragma once

#include "shell/ListPaging.h"

#include <QPointF>
#include <QTest>

namespace testsupport {

// Spins the event loop until a paged list is no longer loading: its answer,
// or its failure, has been handled.
template <class List>
bool pageSettled(const List* list) {
    return QTest::qWaitFor([list] { return list->requestStatus() != shell::ListPaging::Loading; }, 30000);
}

// The ids of the rows a list shows, in order.
template <class List>
QStringList idsOf(const List* list) {
    QStringList out;
    for (const auto& row : list->rows())
        out << row->Id.toString();
    return out;
}

// Ends a drag where the list is, as a finger lifted there would: the
// delegate hears of it, then the list tells whoever watches its drags.
template <class List>
void dragEnds(List* list) {
    if (list->delegate()) list->delegate()->scrollViewDidEndDragging(list, false);
    emit list->draggingEnded();
}

// Ends a drag with the list scrolled to `y`.
template <class List>
void dragEndsAt(List* list, qreal y) {
    list->setContentOffset(QPointF(0, y));
    dragEnds(list);
}

// Ends a drag 50 points before the end of what the list holds.
template <class List>
void dragNearTheEnd(List* list) {
    list->layoutIfNeeded();
    dragEndsAt(list, list->contentSize().height() - list->boundsSize().height() - 50);
}

} // namespace testsupport

// How a list takes a refusal can be a column of data-driven tests.
Q_DECLARE_METATYPE(shell::ListPaging::Refused)
