/*
 * Builds the theme or search screen once its view loads. Both lists are made, and the settings
 * pick which one shows and is sized to the view. That list is then asked for the first page of the
 * keyword or the theme.
 */
#include "LMRSearchTagViewController.h"

#include "LMRBenZiListCollectionView.h"
#include "LMRSearchResultListCollectionView.h"
#include "shell/Palette.h"

LMRSearchTagViewController::LMRSearchTagViewController(QObject* parent) : platform::ViewController(parent) {}

void LMRSearchTagViewController::viewDidLoad() {
    setTitle(QStringLiteral("搜索"));
    // The screen's own background: a style sheet here would give every card,
    // title and button in the lists the same flat background.
    QPalette background = view()->palette();
    background.setColor(QPalette::Window, palette::ListBackground);
    view()->setPalette(background);
    view()->setAutoFillBackground(true);
    m_searchResultList = new LMRSearchResultListCollectionView(view());
    m_benziList = new LMRBenZiListCollectionView(view());
    m_benziList->hide();

    // benzi wins when both flags are set; with neither, setListType is never called and the
    // artbook list stays hidden.
    if (m_benzi)
        m_benziList->setListType(0);
    else if (m_danxinben)
        m_benziList->setListType(1);
    // The artbook list is used through the search list's type, so the calls below serve either
    // list.
    LMRSearchResultListCollectionView* list = m_searchResultList;
    if (m_benzi || m_danxinben) {
        m_benziList->show();
        m_searchResultList->hide();
        list = m_benziList;
    }
    list->setGeometry(view()->rect());
    list->setSearchType(m_searchType);
    // A keyword wins over a theme id; with both empty nothing is loaded and the title stays as set
    // above.
    if (!m_keyword.isEmpty()) {
        setTitle(QStringLiteral("#%1#").arg(m_keyword));
        list->search(m_keyword);
    } else if (!m_tid.isEmpty()) {
        setTitle(QStringLiteral("#%1#").arg(m_themeTitle));
        list->themePicture(m_tid);
    }
}

// Both lists, shown or hidden, follow the view's size; before viewDidLoad has made them the
// QPointers are null and nothing is resized.
void LMRSearchTagViewController::viewDidLayoutSubviews() {
    if (m_searchResultList) m_searchResultList->setGeometry(view()->rect());
    if (m_benziList) m_benziList->setGeometry(view()->rect());
}
