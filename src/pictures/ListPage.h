#pragma once

#include "platform/ViewController.h"

#include <functional>

namespace pictures {

// A page of the picture home made by name: the screen's view is the list
// itself, and the home reaches the list through the operations below (an
// operation the list does not offer does nothing).
class ListPage : public platform::ViewController {
    Q_OBJECT
public:
    struct Operations {
        std::function<void()> reloadData;
        std::function<void()> loadDataWithURL;
        std::function<void()> reload;
    };
    // `makeList` builds the list once the view is asked for; `operations`
    // get it as their argument.
    template <class List>
    static ListPage* of(std::function<void(List*)> reloadData, std::function<void(List*)> loadDataWithURL,
                        std::function<void(List*)> reload) {
        auto* page = new ListPage([] { return new List; });
        const auto bind = [page](std::function<void(List*)> op) -> std::function<void()> {
            if (!op) return {};
            return [page, op] {
                if (auto* list = qobject_cast<List*>(page->view())) op(list);
            };
        };
        page->m_operations = {bind(reloadData), bind(loadDataWithURL), bind(reload)};
        return page;
    }

    Q_INVOKABLE void reloadData() { run(m_operations.reloadData); }
    Q_INVOKABLE void loadDataWithURL() { run(m_operations.loadDataWithURL); }
    Q_INVOKABLE void reload() { run(m_operations.reload); }

protected:
    void loadView() override { setView(m_makeList()); }

private:
    explicit ListPage(std::function<QWidget*()> makeList) : m_makeList(std::move(makeList)) {}
    static void run(const std::function<void()>& op) {
        if (op) op();
    }

    std::function<QWidget*()> m_makeList;
    Operations m_operations;
};

} // namespace pictures
