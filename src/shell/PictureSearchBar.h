#pragma once

#include "platform/ui/CollectionView.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace platform {
class TextField;
class ViewController;
} // namespace platform

// The search bar of list headers (themes, albums, hot tags): a grey rounded field
// whose return key is the search button.
class PictureSearchBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 44;

    explicit PictureSearchBar(QWidget* parent = nullptr);

    // Made on first use: a line edit lays its text out as it is made, which
    // loads the font database, and the bar usually waits beneath the start
    // screen in a list nobody has opened yet.
    platform::TextField* searchField();
    QString text() const;
    void setText(const QString& text);
    QString placeholder() const;
    void setPlaceholder(const QString& placeholder);
    void setSearchButtonHandler(std::function<void()> handler);
    bool isEditing() const;
    void endEditing();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    platform::TextField* m_field = nullptr;
    // What the field is given once it is made.
    QString m_placeholder;
    std::function<void()> m_onSearch;
};

// The header a list hands out: the search bar is moved into it (it lives as
// long as the list, not as the header).
platform::CollectionReusableView* headerWithSearchBar(platform::CollectionView* list,
                                                      const QString& identifier,
                                                      const platform::IndexPath& indexPath,
                                                      PictureSearchBar* searchBar);
