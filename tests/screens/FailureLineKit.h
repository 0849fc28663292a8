#pragma once

#include "ScreensTestKit.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "shell/LMRTipView.h"
#include "shell/ListHost.h"
#include "support/Patience.h"

#include <QJsonObject>
#include <QTest>
#include <chrono>
#include <condition_variable>
#include <mutex>

// What the tests of a failed load look for: the failure tips over a screen
// and the lasting line, and where that line stands.
namespace failurekit {

// A reply carrying one record under `data`.
inline QByteArray recordPage(const QJsonObject& record) {
    return screenskit::json({{"code", 1}, {"data", record}});
}

inline QRect inWindow(const QWidget* widget, QWidget* window) {
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// The lasting line a failed list keeps, where the user sees it.
inline platform::Label* failureLine(QWidget* window) {
    for (auto* line : window->findChildren<platform::Label*>(QStringLiteral("loadFailedLine")))
        if (line->isVisibleTo(window) && shell::LoadFailureNotice::inSight(line)) return line;
    return nullptr;
}

// The list in sight: the largest list view the screen shows.
inline platform::ListViewBase* listInSight(platform::ViewController* screen, QWidget* window) {
    platform::ListViewBase* found = nullptr;
    for (auto* list : screen->view()->findChildren<platform::ListViewBase*>()) {
        if (!list->isVisibleTo(window)) continue;
        const auto area = [](QWidget* w) { return w->width() * w->height(); };
        if (!found || area(list) > area(found)) found = list;
    }
    return found;
}

// A widget of the window that shows `text` where the user can see it.
inline QWidget* showing(QWidget* window, const QString& text) {
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window)) continue;
        const auto* label = qobject_cast<platform::Label*>(widget);
        const auto* button = qobject_cast<platform::Button*>(widget);
        if ((label && label->text() == text) || (button && button->title() == text)) {
            const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
            if (window->rect().contains(inWindow.center())) return widget;
        }
    }
    return nullptr;
}

// A tap where the user sees `widget`: whatever lies on top there takes it.
inline void tapOver(QWidget* window, QWidget* widget) {
    const QPoint at = widget->mapTo(window, widget->rect().center());
    QWidget* top = window->childAt(at);
    QVERIFY(top);
    QTest::mouseClick(top, Qt::LeftButton, {}, top->mapFrom(window, at));
}

inline QList<LMRTipView*> failureTips(platform::ViewController* screen) {
    QList<LMRTipView*> tips;
    for (auto* tip : screen->view()->findChildren<LMRTipView*>(Qt::FindDirectChildrenOnly))
        if (tip->type() == LMRTipTypeFailure) tips << tip;
    return tips;
}

// The line stands inside the part of its list the user sees, below what the
// list shows (its headers and footers, a table's header), clear of what the
// list holds over its content, and clear of every view drawn over the list
// (those after it, or after one of its containers, among their siblings) but
// one over the whole list, a clear layer, say. Its list may be a view that is
// no list (an article's empty page).
inline void standsClear(platform::Label* line, QWidget* window) {
    QWidget* list = line->parentWidget();
    QVERIFY(list);
    auto* scroll = qobject_cast<platform::ScrollView*>(list);
    const QRect at = inWindow(line, window);
    QVERIFY(!at.isEmpty());
    QRect seen = inWindow(scroll ? scroll->viewport() : list, window);
    for (QWidget* container = list->parentWidget(); container; container = container->parentWidget())
        seen &= inWindow(container, window);
    QVERIFY2(seen.contains(at), "inside the list's visible area");

    QList<QWidget*> shown;
    if (auto* elements = qobject_cast<platform::ListViewBase*>(list))
        for (platform::ElementKind kind : {platform::ElementKind::Header, platform::ElementKind::Footer})
            for (platform::ReusableView* view : elements->visibleViews(kind))
                shown << view;
    if (auto* table = qobject_cast<platform::TableView*>(list); table && table->tableHeaderView())
        shown << table->tableHeaderView();
    for (QWidget* view : std::as_const(shown)) {
        // A footer that shows nothing (a loading footer at rest) leaves its
        // place to the line.
        if (const auto* footer = dynamic_cast<const shell::ListFooter*>(view);
            footer && footer->showsNothing())
            continue;
        if (view->isVisibleTo(window))
            QVERIFY2(inWindow(view, window).bottom() < at.top(),
                     qPrintable(QStringLiteral("the line is not below a %1 the list shows")
                                    .arg(QString::fromLatin1(view->metaObject()->className()))));
    }

    QList<QWidget*> covering;
    for (QWidget* child : list->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if ((!scroll || child != scroll->viewport()) && child != line) covering << child;
    for (QWidget* child = list; child != window; child = child->parentWidget()) {
        const QObjectList& siblings = child->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(child) + 1; i < siblings.size(); ++i)
            if (auto* above = qobject_cast<QWidget*>(siblings.at(i));
                above && !inWindow(above, window).contains(seen))
                covering << above;
    }
    for (QWidget* view : std::as_const(covering)) {
        if (!view->isVisibleTo(window) || view->isWindow()) continue;
        QVERIFY2(!inWindow(view, window).intersects(at),
                 qPrintable(QStringLiteral("the line lies over or under a %1 at (%2, %3) %4×%5")
                                .arg(QString::fromLatin1(view->metaObject()->className()))
                                .arg(inWindow(view, window).x())
                                .arg(inWindow(view, window).y())
                                .arg(view->width())
                                .arg(view->height())));
    }
}

// Holds the answers of a route back until the test lets them go (or the
// kit's bound has passed).
class Gate {
public:
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void close() {
        std::lock_guard lock(m_mutex);
        m_open = false;
    }
    // On the fake server's thread.
    void pass() {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::milliseconds(testsupport::kPatienceMs),
                           [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

} // namespace failurekit
