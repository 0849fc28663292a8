/*
 * Shows the paintings of one tag through a TagSearch-mode painting list that fills the screen,
 * titled with the framed keyword. The list is built once, in viewDidLoad. Each viewWillAppear sets
 * the title and keyword again and reloads the first page.
 */
#include "LMROriginalTagSearchViewController.h"

#include "ScreenBackground.h"
#include "platform/ui/NavigationController.h"
#include "shell/Palette.h"
#include "shell/Routes.h"

LMROriginalTagSearchViewController::LMROriginalTagSearchViewController(QObject* parent)
    : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

void LMROriginalTagSearchViewController::viewDidLoad() {
    originals::paintScreenBackground(view(), palette::ListBackground);
    m_list =
        new LMROriginalPaintingCollectionView(LMROriginalPaintingCollectionView::Mode::TagSearch, view());
    m_list->setGeometry(view()->rect());
    m_list->setTagSearchReturn(wayBack());
    m_list->show();
}

TagSearchReturn LMROriginalTagSearchViewController::wayBack() {
    return [self = QPointer<LMROriginalTagSearchViewController>(this)](const QString& tag) {
        // The closure holds a QPointer, so it does not keep the screen alive. The callback given
        // to backTo sets the new keyword, which viewWillAppear then shows and loads.
        return shell::routes::backTo(self.data(), [&] { self->setKeyword(tag); });
    };
}

void LMROriginalTagSearchViewController::viewWillAppear(bool animated) {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    setTitle(m_keyword);
    if (!m_list) return;
    m_list->setKeyword(m_keyword);
    m_list->loadOriginalTagSearch(false);
}

void LMROriginalTagSearchViewController::viewDidLayoutSubviews() {
    if (m_list) m_list->setGeometry(view()->rect());
}
