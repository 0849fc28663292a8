/*
 * Wraps a lazily made text field in a bar that list headers adopt. Every setter stores its value
 * first and passes it on only if the field already exists, and searchField() applies the stored
 * values when it makes the field, so setters may run before or after creation in any order. The
 * field is made when first asked for, when the bar is first shown, or when non-empty text is set.
 */
#include "PictureSearchBar.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "shell/Palette.h"

#include <QResizeEvent>

PictureSearchBar::PictureSearchBar(QWidget* parent) : QWidget(parent) {}

platform::TextField* PictureSearchBar::searchField() {
    if (m_field) return m_field;
    // Made at most once; the early return above hands back the same field afterwards.
    m_field = new platform::TextField(this);
    m_field->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 5px; padding: 0 8px;")
                               .arg(palette::SearchField.name()));
    // The type size of every search field, whatever the list's own font.
    m_field->setFont(palette::systemFont(palette::TextSize::Body));
    m_field->setClearButtonShown(true);
    // Applies the placeholder and handler set before the field existed.
    m_field->setPlaceholderText(m_placeholder);
    m_field->setReturnKeyHandler(m_onSearch);
    // Inset 8 px on every side: a 320×44 bar gets a 304×28 field at (8, 8).
    m_field->setGeometry(rect().adjusted(8, 8, -8, -8));
    m_field->show();
    return m_field;
}

QString PictureSearchBar::text() const {
    return m_field ? m_field->text() : QString();
}

void PictureSearchBar::setText(const QString& text) {
    // Empty text on a bar with no field is skipped, since text() already reads empty, so clearing
    // never forces the field into being.
    if (m_field || !text.isEmpty()) searchField()->setText(text);
}

QString PictureSearchBar::placeholder() const {
    return m_placeholder;
}

void PictureSearchBar::setPlaceholder(const QString& placeholder) {
    m_placeholder = placeholder;
    if (m_field) m_field->setPlaceholderText(placeholder);
}

void PictureSearchBar::setSearchButtonHandler(std::function<void()> handler) {
    m_onSearch = std::move(handler);
    if (m_field) m_field->setReturnKeyHandler(m_onSearch);
}

bool PictureSearchBar::isEditing() const {
    // False before the field is made.
    return m_field && m_field->isFirstResponder();
}

void PictureSearchBar::endEditing() {
    if (m_field) m_field->resignFirstResponder();
}

void PictureSearchBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps the 8 px inset when the header resizes the bar.
    if (m_field) m_field->setGeometry(rect().adjusted(8, 8, -8, -8));
}

void PictureSearchBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Creates the field the first time the bar is shown.
    searchField();
}

platform::CollectionReusableView* headerWithSearchBar(platform::CollectionView* list,
                                                      const QString& identifier,
                                                      const platform::IndexPath& indexPath,
                                                      PictureSearchBar* searchBar) {
    auto* header =
        list->dequeueReusableSupplementaryView(platform::ElementKind::Header, identifier, indexPath);
    // Re-parents only when the header changed, so dequeuing the same header again leaves the bar
    // alone; a null header leaves it where it was. show() is needed because a widget given a new
    // parent is hidden.
    if (header && searchBar->parentWidget() != header) {
        searchBar->setParent(header);
        searchBar->show();
    }
    return header;
}
