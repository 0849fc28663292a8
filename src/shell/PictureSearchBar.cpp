#include "PictureSearchBar.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "shell/Palette.h"

#include <QResizeEvent>

PictureSearchBar::PictureSearchBar(QWidget* parent)
    : QWidget(parent), m_field(new platform::TextField(this)) {
    m_field->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 5px; padding: 0 8px;")
                               .arg(palette::SearchField.name()));
    m_field->setClearButtonShown(true);
}

QString PictureSearchBar::text() const {
    return m_field->text();
}

void PictureSearchBar::setText(const QString& text) {
    m_field->setText(text);
}

QString PictureSearchBar::placeholder() const {
    return m_field->placeholderText();
}

void PictureSearchBar::setPlaceholder(const QString& placeholder) {
    m_field->setPlaceholderText(placeholder);
}

void PictureSearchBar::setSearchButtonHandler(std::function<void()> handler) {
    m_field->setReturnKeyHandler(std::move(handler));
}

bool PictureSearchBar::isEditing() const {
    return m_field->isFirstResponder();
}

void PictureSearchBar::endEditing() {
    m_field->resignFirstResponder();
}

void PictureSearchBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_field->setGeometry(rect().adjusted(8, 8, -8, -8));
}

platform::CollectionReusableView* headerWithSearchBar(platform::CollectionView* list,
                                                      const QString& identifier,
                                                      const platform::IndexPath& indexPath,
                                                      PictureSearchBar* searchBar) {
    auto* header =
        list->dequeueReusableSupplementaryView(platform::ElementKind::Header, identifier, indexPath);
    if (header && searchBar->parentWidget() != header) {
        searchBar->setParent(header);
        searchBar->show();
    }
    return header;
}
