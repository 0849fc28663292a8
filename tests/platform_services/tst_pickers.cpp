/*
 * Exercises the image picker controller, the desktop photo picker with its in-window view,
 * multi-picking and the desktop and fake social sign-in services through Qt Test. PickerTest gives
 * every test function a fresh 375x667 top-level widget as presenter in init, drops it in cleanup
 * and then resets the service registry, so a fake or desktop picker installed by one test is not
 * seen by the next. Most tests install fakes through testsupport::FakeServices, drive a controller
 * through present and read back what an Owner's handlers recorded. The desktop tests instead write
 * real files into a temporary folder and click the view's tiles and buttons. Answers that arrive
 * after a call returns are awaited with the TRY_ macros.
 */
#include "platform/base/MainThread.h"
#include "platform/base/NotificationCenter.h"
#include "platform/services/DesktopPhotoPickerView.h"
#include "platform/services/DesktopServices.h"
#include "platform/ui/QtTranslations.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/FakeServices.h"
#include "support/Patience.h"
#include "support/Pictures.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QTreeView>
#include <algorithm>

using namespace platform;
using Source = ImagePickerController::SourceType;

namespace {

// Builds a solid-colour image of w by h pixels; its size is what later checks compare, for example
// 90x60, whose square crop is 60x60.
QImage picture(int w, int h, const QColor& color = Qt::darkCyan) {
    return testsupport::filled(color, w, h);
}

// What an owner saw of its picker.
struct Owner {
    // Every item the pick handler received, in order, including movies the owner declined to take.
    QList<PickedMedia> picks;
    // Counts cancel handler calls; stays 0 for a picker that only ever picks.
    int cancels = 0;
    // When false, a picked movie is still recorded but the picker is left presented, which lets
    // the desktop test see the view stay up after choosing a movie.
    bool takeMovies = false;

    // The lambdas capture this, so the Owner must outlive every answer the picker delivers to
    // them.
    void attach(ImagePickerController& picker) {
        picker.setPickHandler([this](ImagePickerController* p, const PickedMedia& media) {
            picks << media;
            // Only an image, or a movie when takeMovies is set, dismisses; the tests then see that
            // dismissal as isPresented() turning false.
            if (media.mediaType == MediaType::Image || takeMovies) p->dismiss();
        });
        picker.setCancelHandler([this](ImagePickerController*) { ++cancels; });
    }
};

// The application's windows on the screen.
QWidgetList visibleWindows() {
    // Keeps only visible top-level widgets, so tests can check that neither the picker nor the
    // folder chooser opens a window beside the test screen.
    QWidgetList out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) out << w;
    return out;
}

// The columns that Qt's folder choosers of this user start with hidden, as
// Qt keeps them in the user's settings.
QList<int> hiddenChooserColumns() {
    // Reads the header state Qt's file dialog keeps under the QtProject organisation; with no
    // saved key the array is empty, restoreState rejects it and every column stays shown.
    const QByteArray state = QSettings(QSettings::UserScope, QStringLiteral("QtProject"))
                                 .value("FileDialog/treeViewHeader")
                                 .toByteArray();
    // A throwaway four-column model gives the header four sections to restore into, matching the
    // name, size, type and date columns of Qt's file list.
    QStandardItemModel columns(0, 4);
    QTreeView list;
    list.setModel(&columns);
    list.header()->restoreState(state);
    QList<int> hidden;
    for (int section = 0; section < 4; ++section)
        if (list.header()->isSectionHidden(section)) hidden << section;
    return hidden;
}

// A click on a picker's tile, where the user would click it.
void tap(DesktopPhotoPickerView* view, int index) {
    // QVERIFY returns from this helper on failure, so an index of -1 from indexOf, meaning the
    // file is not in the view, stops the tap and fails the test before any click.
    QVERIFY(index >= 0);
    // The click goes to the child actually under the tile's centre, mapped into that child's
    // coordinates, so the event takes the path a real click would rather than landing on the view
    // itself.
    const QPoint centre = view->tileRect(index).center();
    QWidget* under = view->childAt(centre);
    QVERIFY(under);
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(view, centre));
}

// Sets or clears the sign-in environment variable for one scope and puts back its previous state
// when destroyed; a null QByteArray means unset, as opposed to an empty value.
class SignInEnv {
public:
    // qgetenv gives a null array when the variable is not set, which the destructor uses to tell
    // unset from set-but-empty.
    explicit SignInEnv(const QByteArray& value) : m_old(qgetenv("LUMORA_SOCIAL_SIGNIN")) {
        if (value.isNull())
            qunsetenv("LUMORA_SOCIAL_SIGNIN");
        else
            qputenv("LUMORA_SOCIAL_SIGNIN", value);
    }
    ~SignInEnv() {
        if (m_old.isNull())
            qunsetenv("LUMORA_SOCIAL_SIGNIN");
        else
            qputenv("LUMORA_SOCIAL_SIGNIN", m_old);
    }

private:
    // The variable's value before this guard, or null when it was unset.
    QByteArray m_old;
};

} // namespace

// Picker tests sharing one presenter widget, rebuilt for each test function and each data row by
// Qt Test's init and cleanup slots.
class PickerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> screen;

private slots:
    void init() {
        screen = std::make_unique<QWidget>();
        // The phone-sized 375x667 window is the area the layout tests measure tiles and the folder
        // chooser against.
        screen->resize(375, 667);
        screen->show();
    }
    void cleanup() {
        // Deleting the screen also deletes any picker view parented to it; the registry is reset
        // afterwards so the services set with setPhotoPicker or FakeServices end with the test.
        screen.reset();
        Services::reset();
    }

    // A movie leaves the picker open; the picture after it is taken, cropped
    // square when editing was asked for, and the owner's dismissal closes it.
    void aPickedItemWaitsForTheOwnerToDismissThePicker_data() {
        // Runs the test once with editing asked for and once without.
        QTest::addColumn<bool>("editing");
        QTest::newRow("editing on") << true;
        QTest::newRow("editing off") << false;
    }
    // The fake answers its one presentation first with a movie, then with a picture; the Owner
    // does not take movies, so the picker is still up for the second answer.
    void aPickedItemWaitsForTheOwnerToDismissThePicker() {
        QFETCH(bool, editing);
        testsupport::FakeServices fakes;
        fakes.photoPicker->answers = {testsupport::FakePhotoPicker::movie(),
                                      testsupport::FakePhotoPicker::picture(picture(90, 60), editing)};
        ImagePickerController picker;
        picker.setAllowsEditing(editing);
        picker.setMediaTypes(ImagePickerController::availableMediaTypes(Source::PhotoLibrary));
        Owner owner;
        owner.attach(picker);
        picker.present(screen.get());
        QVERIFY(picker.isPresented());
        QCOMPARE(picker.presenter(), screen.get());
        // Both answers arrive after present returns, so the count is polled while events are
        // processed.
        TRY_COMPARE(owner.picks.size(), 2);
        QCOMPARE(owner.picks[0].mediaType, MediaType::Movie);
        QCOMPARE(owner.picks[1].mediaType, MediaType::Image);
        QCOMPARE(owner.picks[1].originalImage.size(), QSize(90, 60));
        // With editing the 90x60 original is cropped to its shorter side, 60x60; without it the
        // edited image is a null QImage, whose size is 0x0.
        QCOMPARE(owner.picks[1].editedImage.size(), editing ? QSize(60, 60) : QSize(0, 0));
        QVERIFY(!picker.isPresented());
        // Both answers came from a single presentation, and the one dismissal closed it exactly
        // once.
        QCOMPARE(fakes.photoPicker->presentations.size(), 1);
        const auto& shown = fakes.photoPicker->presentations.first();
        QCOMPARE(shown.allowsEditing, editing);
        // The photo library's available types are expected as images then movies, in that order.
        QCOMPARE(shown.mediaTypes, (QList<MediaType>{MediaType::Image, MediaType::Movie}));
        QCOMPARE(shown.presenter, screen.get());
        QCOMPARE(fakes.photoPicker->closes, 1);
        QCOMPARE(owner.cancels, 0);
    }

    void aCancelClosesThePickerAndTellsTheOwner() {
        testsupport::FakeServices fakes;
        fakes.photoPicker->answers = {testsupport::FakePhotoPicker::cancelled()};
        ImagePickerController picker;
        Owner owner;
        owner.attach(picker);
        // Counts the controller's dismissed signal, which the cancel is expected to emit exactly
        // once.
        QSignalSpy dismissed(&picker, &ImagePickerController::dismissed);
        picker.present(screen.get());
        TRY_COMPARE(owner.cancels, 1);
        QVERIFY(!picker.isPresented());
        QCOMPARE(dismissed.size(), 1);
        QVERIFY(owner.picks.isEmpty());
        // A picker can be shown again.
        picker.present(screen.get());
        QVERIFY(picker.isPresented());
        fakes.photoPicker->answer(testsupport::FakePhotoPicker::picture(picture(10, 10)));
        QCOMPARE(owner.picks.size(), 1);
    }

    void anOwnerMayDeleteItsPickerInsideTheAnswer() {
        testsupport::FakeServices fakes;
        fakes.photoPicker->answers = {testsupport::FakePhotoPicker::picture(picture(10, 10)),
                                      testsupport::FakePhotoPicker::picture(picture(20, 20))};
        // The QPointer turns null when the handler deletes the controller, which is how the test
        // sees the deletion.
        QPointer<ImagePickerController> picker = new ImagePickerController;
        int picks = 0;
        picker->setPickHandler([&](ImagePickerController* p, const PickedMedia&) {
            ++picks;
            // The controller is deleted inside its own pick callback; the fake's second scripted
            // answer must not reach it afterwards.
            delete p;
        });
        picker->present(screen.get());
        TRY_VERIFY(!picker);
        bool turned = false;
        // Posting to the main thread and waiting for it to run lets work queued behind the
        // deletion drain first, so a stray second pick would show in the count.
        postToMain([&] { turned = true; });
        TRY_VERIFY(turned);
        QCOMPARE(picks, 1);
        QCOMPARE(fakes.photoPicker->closes, 1); // closed as it went
    }

    // The desktop offers the photo library but no camera, and a camera source lists no media
    // types.
    void theDesktopHasNoCamera() {
        QVERIFY(ImagePickerController::isSourceTypeAvailable(Source::PhotoLibrary));
        QVERIFY(!ImagePickerController::isSourceTypeAvailable(Source::Camera));
        QVERIFY(ImagePickerController::availableMediaTypes(Source::Camera).isEmpty());
        ImagePickerController picker;
        picker.setSourceType(Source::Camera);
        Owner owner;
        owner.attach(picker);
        // Presenting an unavailable source is expected to end in a cancel, with no pick.
        picker.present(screen.get());
        TRY_COMPARE(owner.cancels, 1);
        QVERIFY(!picker.isPresented());
        QVERIFY(owner.picks.isEmpty());
    }

    // The picker shows inside the presenter's window, over all of it, with the
    // folder's pictures (and movies when asked for) as tiles; a file that is
    // no picture picks nothing, a movie the owner does not take leaves it up,
    // and the owner's dismissal takes it down. No window of its own appears.
    void theDesktopPicksInsideTheWindowFromThePicturesFolder() {
        // The folder holds one real PNG, a .mov and a .png that are plain text, and an empty .txt;
        // only the three picture and movie names are expected as tiles, so the .txt is filtered
        // out.
        QTemporaryDir folder;
        const QString photo = QDir(folder.path()).filePath("photo.png");
        QVERIFY(picture(90, 60).save(photo));
        const QString movie = QDir(folder.path()).filePath("clip.mov");
        const QString broken = QDir(folder.path()).filePath("broken.png");
        for (const QString& path : {movie, broken}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
        }
        QFile notes(QDir(folder.path()).filePath("notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();
        // A real desktop picker rooted at the temporary folder replaces the registered one for
        // this test; cleanup resets it.
        auto desktop = std::make_shared<DesktopPhotoPicker>(folder.path());
        Services::setPhotoPicker(desktop);
        // The presenter covers the screen below its top 64 pixels, yet the view is expected on the
        // top-level screen and covering all of it.
        auto* presenter = new QWidget(screen.get());
        presenter->setGeometry(0, 64, 375, 603);

        ImagePickerController picker;
        picker.setAllowsEditing(true);
        picker.setMediaTypes({MediaType::Image, MediaType::Movie});
        Owner owner;
        owner.attach(picker);
        picker.present(presenter);
        QPointer<DesktopPhotoPickerView> view = desktop->viewFor(&picker);
        QVERIFY(view);
        QCOMPARE(view->parentWidget(), screen.get());
        QCOMPARE(view->geometry(), screen->rect());
        QVERIFY(view->isVisible());
        QCOMPARE(visibleWindows(), QWidgetList{screen.get()});
        // The buttons carry the Chinese labels, and the choose button starts disabled until a tile
        // is marked.
        QCOMPARE(view->cancelButton()->text(), QStringLiteral("取消"));
        QCOMPARE(view->chooseButton()->text(), QStringLiteral("选择"));
        QVERIFY(!view->chooseButton()->isEnabled());
        QCOMPARE(view->otherFolderButton()->text(), QStringLiteral("其他文件夹…"));
        QStringList names;
        for (const QString& file : view->files())
            names << QFileInfo(file).fileName();
        names.sort();
        QCOMPARE(names, (QStringList{"broken.png", "clip.mov", "photo.png"}));
        // Thumbnails finish loading after present returns, and only two of the three tiles are
        // expected to end with one.
        TRY_COMPARE(view->thumbnailsLoaded(), 2);

        // Marks a file's tile, checks that marking enabled the choose button, then clicks it.
        const auto choose = [&](const QString& path) {
            tap(view, int(view->files().indexOf(path)));
            QVERIFY(view->chooseButton()->isEnabled());
            QTest::mouseClick(view->chooseButton(), Qt::LeftButton);
        };
        choose(broken); // not a picture: nothing picked, the picker stays
        QVERIFY(owner.picks.isEmpty());
        QVERIFY(view && view->isVisible());
        choose(movie); // the owner does not take movies: the picker stays
        QCOMPARE(owner.picks.size(), 1);
        QCOMPARE(owner.picks[0].mediaType, MediaType::Movie);
        QCOMPARE(owner.picks[0].url, QUrl::fromLocalFile(movie));
        QVERIFY(view && view->isVisible());
        choose(photo);
        QCOMPARE(owner.picks.size(), 2);
        QCOMPARE(owner.picks[1].originalImage.size(), QSize(90, 60));
        // Editing was asked for, so the 90x60 photo also comes back as a 60x60 square crop.
        QCOMPARE(owner.picks[1].editedImage.size(), QSize(60, 60));
        QVERIFY(!picker.isPresented());
        // The view is not gone at once after dismissal, so its QPointer is polled.
        TRY_VERIFY(!view); // taken down and gone

        // A second presentation creates a new view, fetched again through viewFor; the cancel is
        // checked without waiting, so it is expected to reach the owner within the click.
        picker.present(presenter);
        view = desktop->viewFor(&picker);
        QVERIFY(view);
        QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
        QCOMPARE(owner.cancels, 1);
        QVERIFY(!picker.isPresented());
        TRY_VERIFY(!view);
    }

    // The first frame the picker draws already shows four columns of square
    // tiles across the grid's width, with or without a scroll bar.
    void theGridIsLaidOutBeforeTheFirstFrame_data() {
        // Five pictures fit one screen; forty need a scroll bar, which narrows the room the four
        // columns share.
        QTest::addColumn<int>("pictures");
        QTest::newRow("one screen of pictures") << 5;
        QTest::newRow("more than a screen: a scroll bar") << 40;
    }
    void theGridIsLaidOutBeforeTheFirstFrame() {
        QFETCH(int, pictures);
        QTemporaryDir folder;
        for (int i = 0; i < pictures; ++i)
            QVERIFY(picture(40, 60).save(QDir(folder.path()).filePath(QStringLiteral("p%1.png").arg(i))));
        // Records the first four tile rectangles at the first paint the view receives, before any
        // later relayout could move them; returning false lets the paint go on.
        struct FirstFrame : QObject {
            DesktopPhotoPickerView* view = nullptr;
            QList<QRect> tiles; // the first four, when the first frame is drawn
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Paint && tiles.isEmpty())
                    for (int i = 0; i < 4; ++i)
                        tiles << view->tileRect(i);
                return false;
            }
        } first;
        // Built directly with the folder, a png filter and a count of one; the screen parents it,
        // and it is deleted by hand at the end.
        auto* view = new DesktopPhotoPickerView(screen.get(), folder.path(), {"png"}, 1);
        first.view = view;
        view->installEventFilter(&first);
        TRY_VERIFY(!first.tiles.isEmpty());
        const QList<QRect> tiles = first.tiles;
        const int side = tiles[0].width();
        // On the 375-pixel screen, four tiles of more than 80 pixels, e.g. 4x85=340 plus spacing,
        // show the columns use the width rather than a small default.
        QVERIFY2(side > 80, qPrintable(QString::number(side)));
        for (const QRect& tile : tiles) {
            QCOMPARE(tile.size(), QSize(side, side));
            QCOMPARE(tile.top(), tiles[0].top());
        }
        // The fourth tile ending within 20 pixels of the view's right edge, and inside it, shows
        // the columns fill the width whether or not the scroll bar takes its share.
        QVERIFY(tiles[3].right() > view->width() - 20); // the fourth column ends at the right
        QVERIFY(tiles[3].right() < view->width());
        QCOMPARE(view->tileRect(0), tiles[0]); // and nothing moves afterwards
        delete view;
    }

    // "其他文件夹…" opens the desktop's folder chooser over the picker; the
    // folder chosen there fills the grid.
    void anotherFolderIsBrowsedToWithTheFolderChooser() {
        QTemporaryDir first, second;
        QVERIFY(picture(30, 30).save(QDir(first.path()).filePath("a.png")));
        QVERIFY(picture(40, 40).save(QDir(second.path()).filePath("b.jpg")));
        QVERIFY(picture(50, 50).save(QDir(second.path()).filePath("c.png")));
        // Taken before the chooser opens, so the end of the test can show its column changes are
        // not written back to the user's settings.
        const QList<int> hiddenBefore = hiddenChooserColumns();
        DesktopPhotoPicker desktop(first.path());
        QList<MultiPickResult> results;
        // Default multi-pick options; the callback only records results, expected after the choose
        // click.
        desktop.pickImages({}, screen.get(), [&](const MultiPickResult& r) { results << r; });
        DesktopPhotoPickerView* view = desktop.multiView();
        QVERIFY(view);
        QCOMPARE(view->files().size(), 1);
        QTest::mouseClick(view->otherFolderButton(), Qt::LeftButton);
        QPointer<QFileDialog> chooser = view->folderDialog();
        QVERIFY(chooser);
        QCOMPARE(chooser->fileMode(), QFileDialog::Directory);
        QCOMPARE(chooser->parentWidget(), view);
        chooser->selectFile(second.path());
        // accept is virtual, so QFileDialog's own accept runs, as when its open button is pressed,
        // and the view takes the selected folder from it.
        static_cast<QDialog*>(chooser)->accept(); // as its open button does
        // canonicalPath on both sides resolves symbolic links in the temporary location before
        // comparing.
        QCOMPARE(QDir(view->folder()).canonicalPath(), QDir(second.path()).canonicalPath());
        QCOMPARE(view->files().size(), 2);
        // The chooser is deleted some time after it closes, so its QPointer is polled.
        TRY_VERIFY(!chooser);
        // The columns it hid stay this chooser's: the desktop's others keep theirs.
        QCOMPARE(hiddenChooserColumns(), hiddenBefore);
        QVERIFY(results.isEmpty());
        // Index 0 is a file of the second folder, proving the pick comes from the folder browsed
        // to.
        tap(view, 0);
        QTest::mouseClick(view->chooseButton(), Qt::LeftButton);
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].assets.size(), 1);
        QCOMPARE(QFileInfo(results[0].assets[0].url.toLocalFile()).dir().canonicalPath(),
                 QDir(second.path()).canonicalPath());
    }

    // The folder chooser is drawn inside the phone-sized window, all of it
    // (its buttons too) within the window's bounds, and, with Qt's Chinese
    // catalogue installed, none of Qt's own labels is left in English.
    void theFolderChooserFitsTheWindowAndSpeaksChinese() {
        // Installs Qt's translators for this test and removes and deletes them on every way out,
        // including a QSKIP or a failed check.
        struct Translations {
            QList<QTranslator*> qt = installQtTranslations();
            ~Translations() {
                for (QTranslator* t : qt) {
                    QCoreApplication::removeTranslator(t);
                    delete t;
                }
            }
        } translations;
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir("sub"));
        DesktopPhotoPicker desktop(folder.path());
        desktop.pickImages({}, screen.get(), [](const MultiPickResult&) {});
        DesktopPhotoPickerView* view = desktop.multiView();
        QVERIFY(view);
        QTest::mouseClick(view->otherFolderButton(), Qt::LeftButton);
        QFileDialog* chooser = view->folderDialog();
        QVERIFY(chooser);
        QVERIFY(chooser->isVisible());
        QCOMPARE(visibleWindows(), QWidgetList{screen.get()});
        // The screen's rectangle in global coordinates, compared with the chooser's and its parts'
        // global rectangles.
        const QRect bounds(screen->mapToGlobal(QPoint()), screen->size());
        const auto globalRect = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint()), w->size()); };
        QVERIFY(bounds.contains(globalRect(chooser)));
        // A layout minimum no wider than the dialog means no part was squeezed below its minimum
        // to fit the 375-pixel screen.
        QVERIFY(chooser->layout()->minimumSize().width() <= chooser->width());
        // Only visible buttons, combo boxes, labels, line edits and item views are checked; hidden
        // parts and plain containers are skipped.
        for (const QWidget* part : chooser->findChildren<QWidget*>()) {
            if (!part->isVisible() ||
                !(qobject_cast<const QAbstractButton*>(part) || qobject_cast<const QComboBox*>(part) ||
                  qobject_cast<const QLabel*>(part) || qobject_cast<const QLineEdit*>(part) ||
                  qobject_cast<const QAbstractItemView*>(part)))
                continue;
            QVERIFY2(bounds.contains(globalRect(part)),
                     qPrintable(QStringLiteral("%1 %2 lies at %3,%4 %5x%6")
                                    .arg(part->metaObject()->className(), part->objectName())
                                    .arg(globalRect(part).x() - bounds.x())
                                    .arg(globalRect(part).y() - bounds.y())
                                    .arg(part->width())
                                    .arg(part->height())));
        }
        // Its list's columns too: the names take what the other columns leave.
        auto* columns = chooser->findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(columns);
        // Once the folder is read ("sub") and the columns are sized for it.
        TRY_VERIFY(columns->model()->rowCount(columns->rootIndex()) > 0);
        QCoreApplication::processEvents();
        const QHeaderView* header = columns->header();
        const int room = columns->viewport()->width();
        // Each shown column must end inside the viewport, so no column is cut off at the right.
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section)) continue;
            QVERIFY2(
                header->sectionViewportPosition(section) + header->sectionSize(section) <= room,
                qPrintable(QStringLiteral("column %1 ends at %2 of %3")
                               .arg(section)
                               .arg(header->sectionViewportPosition(section) + header->sectionSize(section))
                               .arg(room)));
        }
        // The name column gets at least half of the viewport, e.g. 150 of 300 pixels, while the
        // date column stays shown.
        QVERIFY(header->sectionSize(0) >= room / 2);
        QVERIFY(!header->isSectionHidden(3)); // the dates
        testsupport::saveScreenshot(screen.get(), "picker-folder-chooser");

        // Without Qt's catalogue the Chinese check cannot pass, so the rest is skipped instead of
        // failed; the layout checks above have already run.
        if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_zh_CN.qm"))
            QSKIP("Qt's Chinese catalogue (qtbase_zh_CN.qm, package qt6-translations-l10n) is not installed "
                  "here: Qt's own labels stay in English");
        // What Qt writes in the chooser: the list's column heads, the
        // sidebar's places, the kinds of file, the buttons and their tips.
        QStringList texts;
        // With no name given, findChild takes the first tree view in the chooser.
        auto* list = chooser->findChild<QTreeView*>();
        QVERIFY(list);
        for (int column = 0; column < list->model()->columnCount(); ++column)
            texts << list->model()->headerData(column, Qt::Horizontal).toString();
        auto* sidebar = chooser->findChild<QListView*>(QStringLiteral("sidebar"));
        QVERIFY(sidebar);
        for (int row = 0; row < sidebar->model()->rowCount(); ++row)
            texts << sidebar->model()->index(row, 0).data().toString();
        for (const QComboBox* box : chooser->findChildren<QComboBox*>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
        for (const QAbstractButton* button : chooser->findChildren<QAbstractButton*>()) {
            if (!button->isVisible()) continue;
            // Buttons with no text, such as icon buttons, are judged by their tool tip.
            texts << (button->text().isEmpty() ? button->toolTip() : button->text());
        }
        // The home folder's name shows among the sidebar's places and is a folder name, not one of
        // Qt's labels, so it is exempt.
        const QString home = QDir::home().dirName();
        // More than ten texts guards against empty lists letting the loop below pass with nothing
        // checked.
        QVERIFY(texts.size() > 10);
        for (const QString& text : std::as_const(texts)) {
            if (text == home) continue; // a folder's own name
            // A text counts as Chinese when any of its characters is in the Han script.
            const bool chinese = std::any_of(text.begin(), text.end(),
                                             [](QChar c) { return c.script() == QChar::Script_Han; });
            QVERIFY2(chinese, qPrintable(QStringLiteral("\"%1\" is not in Chinese").arg(text)));
        }
    }

    // The keyboard comes up for the application's own fields only: the
    // chooser's folder field is typed into with the desktop's keyboard, and a
    // click in it leaves the chooser whole. A field of the application's
    // still raises the keyboard.
    void theChoosersFieldRaisesNoKeyboard() {
        // A real application window with its own root view, so its TextField takes part in the
        // keyboard logic.
        Window window;
        window.setRootViewController(new ViewController);
        window.makeKeyAndVisible();
        QVERIFY(QTest::qWaitForWindowActive(&window, testsupport::kPatienceMs));
        auto* own = new TextField(window.rootViewController()->view());
        own->setGeometry(10, 100, 200, 30);
        own->show();
        QObject owner;
        QStringList seen;
        // Records every keyboard show and hide notification by name, in order, for the checks
        // below.
        for (const QString& name : {Keyboard::WillShowNotification, Keyboard::WillHideNotification})
            NotificationCenter::defaultCenter().addObserver(&owner, name,
                                                            [&, name](const Notification&) { seen << name; });
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir("sub"));
        DesktopPhotoPicker desktop(folder.path());
        // The window is the presenter here, so the chooser opens over the application's own
        // window.
        desktop.pickImages({}, &window, [](const MultiPickResult&) {});
        DesktopPhotoPickerView* view = desktop.multiView();
        QVERIFY(view);
        QTest::mouseClick(view->otherFolderButton(), Qt::LeftButton);
        QFileDialog* chooser = view->folderDialog();
        QVERIFY(chooser);
        // Saved to show that clicks and typing in the field neither shrink nor move the chooser.
        const QRect whole = chooser->geometry();
        auto* field = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(field && field->isVisible());
        QTest::mouseClick(field, Qt::LeftButton);
        QVERIFY(field->hasFocus());
        QVERIFY(!Keyboard::instance().isVisible());
        // No show or hide was announced for the chooser's field.
        QCOMPARE(seen, QStringList());
        QCOMPARE(chooser->geometry(), whole);
        // Typing reaches the chooser's field through the desktop's own keyboard input.
        QTest::keyClicks(field, "sub");
        QCOMPARE(field->text(), QString("sub"));

        // The application's own field still raises the keyboard and announces it once.
        QVERIFY(own->becomeFirstResponder());
        QVERIFY(Keyboard::instance().isVisible());
        QCOMPARE(seen, QStringList{Keyboard::WillShowNotification});
        // Back in the chooser's field, the keyboard goes.
        QTest::mouseClick(field, Qt::LeftButton);
        // Leaving for the chooser's field hides the keyboard, with a hide announced last.
        QVERIFY(!Keyboard::instance().isVisible());
        QCOMPARE(seen.last(), Keyboard::WillHideNotification);
        QCOMPARE(chooser->geometry(), whole);
    }

    void theDesktopMultiPickKeepsPicturesUpToTheMaximum_data() {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("within the maximum")
            << QStringList{"a.png", "b.png"} << 9 << false << QList<int>{300, 40};
        QTest::newRow("beyond it: the first ones")
            << QStringList{"b.png", "a.png", "c.png"} << 2 << false << QList<int>{40, 300};
        QTest::newRow("files that are no pictures are skipped")
            << QStringList{"bad.png", "c.png"} << 9 << false << QList<int>{50};
        // bad.png holds one byte and decodes to no picture, so choosing only it gives a result
        // flagged cancelled with no assets.
        QTest::newRow("no picture at all is a cancel") << QStringList{"bad.png"} << 9 << true << QList<int>{};
    }
    void theDesktopMultiPickKeepsPicturesUpToTheMaximum() {
        QFETCH(QStringList, chosen);
        QFETCH(int, maximum);
        QFETCH(bool, cancelled);
        QFETCH(QList<int>, widths);
        QTemporaryDir folder;
        const QDir dir(folder.path());
        QVERIFY(picture(300, 200).save(dir.filePath("a.png")));
        QVERIFY(picture(40, 80).save(dir.filePath("b.png")));
        QVERIFY(picture(50, 50).save(dir.filePath("c.png")));
        QFile bad(dir.filePath("bad.png"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("x");
        bad.close();

        DesktopPhotoPicker desktop(folder.path());
        QList<MultiPickResult> results;
        MultiPickOptions options;
        options.maximumCount = maximum;
        desktop.pickImages(options, screen.get(), [&](const MultiPickResult& r) { results << r; });
        QPointer<DesktopPhotoPickerView> view = desktop.multiView();
        QVERIFY(view);
        QCOMPARE(view->parentWidget(), screen.get());
        for (const QString& name : chosen)
            tap(view, int(view->files().indexOf(dir.filePath(name))));
        // Marks are capped at the maximum: three taps with a maximum of two give two.
        QCOMPARE(view->marked().size(), qMin(int(chosen.size()), maximum));
        // The choose button's label ends with marked/maximum, e.g. 2/9 for two marks out of nine.
        QCOMPARE(view->chooseButton()->text(),
                 QStringLiteral("选择(%1/%2)").arg(view->marked().size()).arg(maximum));
        QTest::mouseClick(view->chooseButton(), Qt::LeftButton);
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].cancelled, cancelled);
        QList<int> got;
        // Every asset's thumbnail is square and at most 150 pixels wide, whatever the full image's
        // shape.
        for (const PickedAsset& asset : results[0].assets) {
            got << asset.fullImage.width();
            QCOMPARE(asset.thumbnail.width(), asset.thumbnail.height());
            QVERIFY(asset.thumbnail.width() <= 150);
        }
        QCOMPARE(got, widths);
        // The view goes once the choice is made, a short while after the click.
        TRY_VERIFY(!view);
    }

    void theFakeMultiPickRecordsAndAnswers() {
        testsupport::FakeServices fakes;
        // The fake answers a multi-pick from these three pictures; a maximum of two keeps the
        // first two.
        fakes.photoPicker->multiPictures = {picture(10, 10), picture(20, 20), picture(30, 30)};
        MultiPickOptions options;
        options.maximumCount = 2;
        QList<MultiPickResult> results;
        Services::photoPicker().pickImages(options, screen.get(),
                                           [&](const MultiPickResult& r) { results << r; });
        // Both answers arrive only after the calls return, yet the first is not cancelled, so the
        // flag counts as it stood at each request.
        fakes.photoPicker->cancelMulti = true;
        Services::photoPicker().pickImages(options, screen.get(),
                                           [&](const MultiPickResult& r) { results << r; });
        QVERIFY(results.isEmpty());
        TRY_COMPARE(results.size(), 2);
        QVERIFY(!results[0].cancelled);
        QCOMPARE(results[0].assets.size(), 2);
        QCOMPARE(results[0].assets[1].fullImage.size(), QSize(20, 20));
        QVERIFY(results[1].cancelled);
        QVERIFY(results[1].assets.isEmpty());
        QCOMPARE(fakes.photoPicker->multiRequests.size(), 2);
        QCOMPARE(fakes.photoPicker->multiRequests[0].maximumCount, 2);
        QCOMPARE(fakes.photoPicker->multiPresenters[0], screen.get());
    }
};

// Social sign-in tests for the desktop service, driven by the sign-in environment variable, and
// for the fake service.
class SocialSignInTest : public QObject {
    Q_OBJECT

private slots:
    // Resets the registry after each test so the fake service does not outlive it.
    void cleanup() { Services::reset(); }

    // The variable unset, set to a value other than "demo", or "demo" with an unknown platform:
    // each row expects a refusal.
    void theDesktopRefusesUnlessTheDemoIsOn_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QByteArray>("env");
        QTest::newRow("wechat, default") << SocialService::kWeChatSession << QByteArray();
        QTest::newRow("weibo, default") << SocialService::kSinaWeibo << QByteArray();
        QTest::newRow("wechat, other value") << SocialService::kWeChatSession << QByteArray("on");
        QTest::newRow("unknown platform, demo") << QStringLiteral("qzone") << QByteArray("demo");
    }
    void theDesktopRefusesUnlessTheDemoIsOn() {
        QFETCH(QString, platform);
        QFETCH(QByteArray, env);
        // Sets the variable for this row only and restores it when the test ends, even on failure.
        SignInEnv guard(env);
        DesktopSocialService social;
        QList<SocialAuthResponse> auths;
        QList<SocialProfileResponse> profiles;
        // A null presenter is passed; both answers are expected later, never within the calls.
        social.authorize(platform, nullptr, true, [&](const SocialAuthResponse& r) { auths << r; });
        social.requestProfile(platform, [&](const SocialProfileResponse& r) { profiles << r; });
        QVERIFY(auths.isEmpty()); // never within the call
        // Waiting for the profile, requested second, is expected to also cover the authorisation
        // answer.
        TRY_COMPARE(profiles.size(), 1);
        QCOMPARE(auths.size(), 1);
        QVERIFY(auths[0].responseCode != 200);
        QVERIFY(profiles[0].responseCode != 200);
        QVERIFY(profiles[0].data.isEmpty());
        // A refused sign-in stores no account for the platform.
        QVERIFY(social.account(platform).openId.isEmpty());
    }

    void theDemoAuthorisesAFixedProfile_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("idKey");
        QTest::addColumn<bool>("hasUnion");
        // WeChat profiles carry the id under "openid" and a union id; Weibo profiles carry "uid"
        // and no union id.
        QTest::newRow("wechat") << SocialService::kWeChatSession << "openid" << true;
        QTest::newRow("weibo") << SocialService::kSinaWeibo << "uid" << false;
    }
    void theDemoAuthorisesAFixedProfile() {
        QFETCH(QString, platform);
        QFETCH(QString, idKey);
        QFETCH(bool, hasUnion);
        SignInEnv guard("demo");
        DesktopSocialService social;
        int code = 0;
        SocialProfileResponse profile;
        // The profile is requested from inside the authorisation answer, in the order a sign-in
        // follows.
        social.authorize(platform, nullptr, true, [&](const SocialAuthResponse& r) {
            code = r.responseCode;
            social.requestProfile(platform, [&](const SocialProfileResponse& p) { profile = p; });
        });
        TRY_COMPARE(profile.responseCode, 200);
        QCOMPARE(code, 200);
        QVERIFY(!profile.data.value(idKey).toString().isEmpty());
        QVERIFY(!profile.data.value("screen_name").toString().isEmpty());
        QVERIFY(profile.data.contains("gender"));
        const QUrl avatar(profile.data.value("profile_image_url").toString());
        // The avatar must be a valid URL with a host, not a bare path.
        QVERIFY(avatar.isValid() && !avatar.host().isEmpty());
        // The stored account's open id matches the id the profile reported.
        QCOMPARE(social.account(platform).openId, profile.data.value(idKey).toString());
        QCOMPARE(!social.account(platform).unionId.isEmpty(), hasUnion);
    }

    void theFakeRecordsAndAnswersAsTold() {
        testsupport::FakeServices fakes;
        QWidget screen;
        // Scripted profile for Weibo only; WeChat gets none.
        fakes.social->profiles.insert(SocialService::kSinaWeibo, {{"uid", "77"}, {"screen_name", "画师"}});
        // u1 here is read back as the account's union id at the end.
        fakes.social->accounts.insert(SocialService::kWeChatSession, {{}, "o1", "u1", {}});
        QList<int> codes;
        QList<SocialProfileResponse> profiles;
        Services::social().authorize(SocialService::kSinaWeibo, &screen, true,
                                     [&](const SocialAuthResponse& r) { codes << r.responseCode; });
        // Set between the two calls: the first authorisation answers 200 and the second 0, so the
        // code in force at each call is the one answered.
        fakes.social->authResponseCode = 0;
        Services::social().authorize(SocialService::kWeChatSession, &screen, true,
                                     [&](const SocialAuthResponse& r) { codes << r.responseCode; });
        Services::social().requestProfile(SocialService::kSinaWeibo,
                                          [&](const SocialProfileResponse& r) { profiles << r; });
        Services::social().requestProfile(SocialService::kWeChatSession,
                                          [&](const SocialProfileResponse& r) { profiles << r; });
        TRY_COMPARE(profiles.size(), 2);
        QCOMPARE(codes, (QList<int>{200, 0}));
        QCOMPARE(profiles[0].responseCode, 200);
        QCOMPARE(profiles[0].data.value("uid").toString(), QString("77"));
        // WeChat has no scripted profile, so its request is answered with a code other than 200.
        QVERIFY(profiles[1].responseCode != 200);
        QCOMPARE(fakes.social->authorizations.size(), 2);
        QCOMPARE(fakes.social->authorizations[0].platform, SocialService::kSinaWeibo);
        QCOMPARE(fakes.social->authorizations[0].presenter, &screen);
        QCOMPARE(fakes.social->profileRequests,
                 (QStringList{SocialService::kSinaWeibo, SocialService::kWeChatSession}));
        QCOMPARE(Services::social().account(SocialService::kWeChatSession).unionId, QString("u1"));
    }
};

// Registers both test classes with the suite's runner; the moc include below supplies the Q_OBJECT
// code for classes defined in this file.
LUMORA_TEST(PickerTest)
LUMORA_TEST(SocialSignInTest)

#include "tst_pickers.moc"
