/*
 * Lays a full-window photo picker over the given window. setFolder() lists a folder's files with
 * the wanted suffixes, newest first, and has square thumbnails made in the background. A
 * generation counter discards thumbnails that arrive for a folder already left. PhotoGrid paints
 * the tiles and turns clicks into toggle() or chooseNow(), which keep the ordered list of marked
 * indices that the badges, the choose button and chosen() all read. browse() embeds a folder
 * chooser over the picker and loads the folder picked there.
 */
#include "platform/services/DesktopPhotoPickerView.h"

#include "platform/base/MainThread.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>

namespace platform {

const QString DesktopPhotoPickerView::kTitle = QStringLiteral("照片");
const QString DesktopPhotoPickerView::kCancel = QStringLiteral("取消");
const QString DesktopPhotoPickerView::kChoose = QStringLiteral("选择");
const QString DesktopPhotoPickerView::kOtherFolder = QStringLiteral("其他文件夹…");
const QString DesktopPhotoPickerView::kEmpty = QStringLiteral("这个文件夹里没有图片");

namespace {
// layoutParts() places both bar rows 44 high, so the top bar's buttons start at y 20.
constexpr int kTopBar = 64; // the status bar's 20 and a navigation bar's 44
constexpr int kBottomBar = 44;
constexpr int kColumns = 4;
constexpr int kSpacing = 2;
constexpr int kThumbnailSide = 100; // about a tile of a 375-point window
// A folder of many thousand pictures shows its newest ones.
constexpr int kMaxFiles = 500;
const QColor kTint(0x00, 0x7A, 0xFF);
const QColor kBar(0xF7, 0xF7, 0xF7);

// setAutoTransform applies the file's stored orientation before the crop. Example: a 4000x3000
// picture gives a scale of 100/3000 and is decoded at 133x100, then cropped to 100x100 from x 16.
// Pictures already smaller are read at full size, and an unreadable file gives a null image.
QImage squareThumbnail(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && !size.isEmpty()) {
        // Decoded at about the tile's size: the short side fills it.
        const qreal scale = qreal(kThumbnailSide) / qMin(size.width(), size.height());
        // expandedTo keeps a very thin picture from being asked for at zero width or height.
        if (scale < 1) reader.setScaledSize((QSizeF(size) * scale).toSize().expandedTo(QSize(1, 1)));
    }
    const QImage image = reader.read();
    if (image.isNull()) return {};
    const int side = qMin(image.width(), image.height());
    return image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
}

QPushButton* barButton(const QString& title, QWidget* parent) {
    auto* b = new QPushButton(title, parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(
        QStringLiteral("QPushButton { color: #007AFF; font-size: 16px; border: none; padding: 0 12px; }"
                       "QPushButton:disabled { color: #B0B0B0; }"));
    return b;
}
} // namespace

// The tiles, drawn in one pass; the scroll area around it scrolls.
class PhotoGrid : public QWidget {
public:
    explicit PhotoGrid(DesktopPhotoPickerView* picker) : QWidget(nullptr), m_picker(picker) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Four columns share the width after three gaps; for example, width 375 gives (375 - 6) / 4 =
    // 92.
    int side() const { return qMax(1, (width() - (kColumns - 1) * kSpacing) / kColumns); }
    // Tiles run row by row: with side 92, index 5 is column 1, row 1, at (94, 94).
    QRect tile(int index) const {
        const int s = side();
        return QRect((index % kColumns) * (s + kSpacing), (index / kColumns) * (s + kSpacing), s, s);
    }
    // A point in a gap between tiles, or past the last file, gives -1.
    int indexAt(const QPoint& p) const {
        const int s = side();
        const int column = p.x() / (s + kSpacing), row = p.y() / (s + kSpacing);
        if (column < 0 || column >= kColumns || row < 0) return -1;
        const int index = row * kColumns + column;
        return index < m_picker->m_files.size() && tile(index).contains(p) ? index : -1;
    }
    // This takes the width as an argument because layoutGrid() needs the height before the grid is
    // resized. Example: 10 files at width 375 give 3 rows, 3 * 92 + 2 * 2 = 280.
    int contentHeight(int width) const {
        const int s = qMax(1, (width - (kColumns - 1) * kSpacing) / kColumns);
        const int rows = (int(m_picker->m_files.size()) + kColumns - 1) / kColumns;
        return rows * s + qMax(0, rows - 1) * kSpacing;
    }

protected:
    // Only tiles touching the exposed rectangle are drawn. The exposed area is filled first, which
    // is what WA_OpaquePaintEvent promises.
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.fillRect(event->rect(), Qt::white);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < m_picker->m_files.size(); ++i) {
            const QRect r = tile(i);
            if (!r.intersects(event->rect())) continue;
            const QImage thumbnail = m_picker->m_thumbnails.value(i);
            if (thumbnail.isNull()) {
                p.fillRect(r, QColor(0xE5, 0xE5, 0xEA));
            } else {
                p.drawImage(r, thumbnail);
            }
            // Movies get no thumbnail from setFolder() and are covered by a plain tile whatever is
            // loaded.
            if (m_picker->isMovie(i)) {
                p.fillRect(r, QColor(0x33, 0x33, 0x33));
                p.setPen(Qt::white);
                p.drawText(r, Qt::AlignCenter, QStringLiteral("视频"));
            }
            // A badge's number is the tile's place in the marking order, so unmarking one
            // renumbers the marks after it.
            const int mark = int(m_picker->m_marked.indexOf(i));
            const QRectF badge(r.right() - 27, r.top() + 5, 22, 22);
            if (mark >= 0) {
                p.fillRect(r, QColor(255, 255, 255, 70));
                p.setPen(QPen(Qt::white, 1.5));
                p.setBrush(kTint);
                p.drawEllipse(badge);
                QFont f = font();
                f.setPixelSize(13);
                f.setBold(true);
                p.setFont(f);
                p.drawText(badge, Qt::AlignCenter,
                           m_picker->m_maximum > 1 ? QString::number(mark + 1) : QStringLiteral("✓"));
            } else {
                p.setPen(QPen(Qt::white, 1.5));
                p.setBrush(QColor(0, 0, 0, 40));
                p.drawEllipse(badge);
            }
        }
    }
    // A click toggles a tile only when the press and the release land on the same tile.
    void mousePressEvent(QMouseEvent* e) override {
        m_pressed = e->button() == Qt::LeftButton ? indexAt(e->position().toPoint()) : -1;
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const int index = e->button() == Qt::LeftButton ? indexAt(e->position().toPoint()) : -1;
        if (index >= 0 && index == m_pressed) m_picker->toggle(index);
        m_pressed = -1;
    }
    // The second press of a double click arrives here rather than in mousePressEvent, so m_pressed
    // stays -1 and the release after it toggles nothing. The first click has already toggled the
    // tile once.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        const int index = e->button() == Qt::LeftButton ? indexAt(e->position().toPoint()) : -1;
        if (index >= 0 && m_picker->m_maximum == 1) m_picker->chooseNow(index);
    }

private:
    DesktopPhotoPickerView* m_picker;
    int m_pressed = -1;
};

DesktopPhotoPickerView::DesktopPhotoPickerView(QWidget* window, const QString& folder,
                                               const QStringList& suffixes, int maximum)
    : QWidget(window), m_window(window), m_suffixes(suffixes), m_maximum(qMax(1, maximum)) {
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFocusPolicy(Qt::StrongFocus);

    m_title = new QLabel(kTitle, this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("QLabel { color: black; font-size: 17px; font-weight: bold; }"));
    m_cancel = barButton(kCancel, this);
    m_choose = barButton(kChoose, this);
    m_other = barButton(kOtherFolder, this);
    m_folderLabel = new QLabel(this);
    m_folderLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_folderLabel->setStyleSheet(QStringLiteral("QLabel { color: #8E8E93; font-size: 13px; }"));
    m_emptyLabel = new QLabel(kEmpty, this);
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setStyleSheet(QStringLiteral("QLabel { color: #8E8E93; font-size: 15px; }"));

    m_grid = new PhotoGrid(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_grid);
    // The grid is not resized by the scroll area: layoutGrid() gives it the viewport's width and
    // the full content height, so only vertical scrolling happens.
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setAutoFillBackground(true);
    m_scroll->viewport()->setPalette(pal);
    // The viewport gets its size when the scroll area is shown or resized
    // (and loses the scroll bar's width when one comes): the tiles follow it
    // before anything is drawn.
    m_scroll->viewport()->installEventFilter(this);

    connect(m_cancel, &QPushButton::clicked, this, [this] { emit cancelled(); });
    connect(m_choose, &QPushButton::clicked, this, [this] {
        // This repeats the button's enabled rule, so a click can never emit chosen() with too few
        // marks.
        if (m_marked.size() >= m_minimum) emit chosen(marked());
    });
    connect(m_other, &QPushButton::clicked, this, &DesktopPhotoPickerView::browse);

    // The picker covers the whole window and is raised and focused, so it sits above the window's
    // other children and gets Escape and Return.
    if (window) setGeometry(window->rect());
    setFolder(folder);
    raise();
    show();
    setFocus();
}

DesktopPhotoPickerView::~DesktopPhotoPickerView() {
    // The chooser's columns are given back before the dialog is deleted; delete on an empty
    // pointer does nothing.
    giveBackChooserColumns();
    delete m_dialog.data();
}

void DesktopPhotoPickerView::setFolder(const QString& folder) {
    m_folder = folder;
    // Bumping the generation makes thumbnail results still coming for the previous folder drop
    // themselves. Marks are cleared because they are indices into the old list.
    ++m_generation;
    m_files.clear();
    m_marked.clear();
    m_thumbnails.clear();
    // QDir::Time sorts newest first, so kMaxFiles keeps the newest matching files. Only matching
    // files count toward the limit. Suffixes are lowered before the lookup, so m_suffixes is
    // compared in lower case.
    QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Time);
    for (const QFileInfo& entry : std::as_const(entries)) {
        if (m_files.size() >= kMaxFiles) break;
        if (m_suffixes.contains(entry.suffix().toLower())) m_files << entry.absoluteFilePath();
    }
    m_folderLabel->setText(QDir(folder).dirName());
    m_folderLabel->setToolTip(QDir::toNativeSeparators(folder));
    m_emptyLabel->setVisible(m_files.isEmpty());
    updateChooseButton();
    layoutParts();
    // A new folder starts at the top of its grid.
    m_scroll->verticalScrollBar()->setValue(0);

    const quint64 generation = m_generation;
    for (int i = 0; i < m_files.size(); ++i) {
        if (isMovie(i)) continue;
        const QString path = m_files.at(i);
        runInBackground<QImage>(
            *QThreadPool::globalInstance(), [path] { return squareThumbnail(path); },
            [this, generation, i](QImage image) {
                // The index i is only valid for the folder that was current when the job started.
                if (generation != m_generation) return;
                // A file that is no picture keeps its grey tile and is refused when chosen.
                m_thumbnails.insert(i, image);
                m_grid->update(m_grid->tile(i));
            },
            this);
    }
}

QFileDialog* DesktopPhotoPickerView::folderDialog() const {
    return m_dialog.data();
}

// The paths come in the order the tiles were marked.
QStringList DesktopPhotoPickerView::marked() const {
    QStringList out;
    for (int i : m_marked)
        out << m_files.value(i);
    return out;
}

// Null images from unreadable files are stored too, so they count as loaded.
int DesktopPhotoPickerView::thumbnailsLoaded() const {
    return int(m_thumbnails.size());
}

// The rectangle is mapped into the picker's own coordinates, so it takes the current scroll
// position into account.
QRect DesktopPhotoPickerView::tileRect(int index) const {
    if (index < 0 || index >= m_files.size()) return {};
    const QRect r = m_grid->tile(index);
    return QRect(m_grid->mapTo(this, r.topLeft()), r.size());
}

bool DesktopPhotoPickerView::isMovie(int index) const {
    static const QStringList movies{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v")};
    return movies.contains(QFileInfo(m_files.value(index)).suffix().toLower());
}

// With one allowed, a click moves the single mark to the new tile. With several allowed, clicks
// beyond the maximum are ignored: with 3 of 3 marked, a fourth tile stays unmarked.
void DesktopPhotoPickerView::toggle(int index) {
    if (m_marked.contains(index)) {
        m_marked.removeAll(index);
    } else if (m_maximum == 1) {
        m_marked = {index};
    } else if (m_marked.size() < m_maximum) {
        m_marked << index;
    }
    updateChooseButton();
    m_grid->update();
}

void DesktopPhotoPickerView::chooseNow(int index) {
    m_marked = {index};
    updateChooseButton();
    m_grid->update();
    emit chosen(marked());
}

void DesktopPhotoPickerView::setMinimum(int minimum) {
    // The minimum is held between 1 and the maximum: with a maximum of 3, setMinimum(5) gives 3
    // and setMinimum(0) gives 1.
    m_minimum = qBound(1, minimum, m_maximum);
    updateChooseButton();
}

void DesktopPhotoPickerView::updateChooseButton() {
    m_choose->setEnabled(m_marked.size() >= m_minimum);
    // With several allowed and some marked, the title gains a count such as (2/3). The width
    // changes, so the bars are laid out again.
    m_choose->setText(m_maximum > 1 && !m_marked.isEmpty()
                          ? QStringLiteral("%1(%2/%3)").arg(kChoose).arg(m_marked.size()).arg(m_maximum)
                          : kChoose);
    layoutParts();
}

void DesktopPhotoPickerView::browse() {
    // Only one chooser exists at a time; a second click brings the open one to the front.
    if (m_dialog) {
        m_dialog->raise();
        return;
    }
    // Drawn inside the picker, over its grid, like the picker itself: as a
    // window of its own the chooser would be wider than the application's
    // window and stand beside it.
    auto* dialog = new QFileDialog(this, QStringLiteral("选择文件夹"), m_folder);
    // Widget flags make the dialog a child drawn inside the picker, and the non-native dialog is
    // the one whose list findChild can reach.
    dialog->setWindowFlags(Qt::Widget);
    dialog->setSizeGripEnabled(false);
    dialog->setAutoFillBackground(true);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("位置"));
    dialog->setLabelText(QFileDialog::FileName, QStringLiteral("文件夹"));
    dialog->setLabelText(QFileDialog::FileType, QStringLiteral("类型"));
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("打开"));
    dialog->setLabelText(QFileDialog::Reject, kCancel);
    dialog->setGeometry(rect());
    // Qt sizes the list's columns for a desktop window (the name column alone
    // is wider than the phone's). Of folders it shows no size and always the
    // same kind, so those two columns go; the names take what the dates leave.
    if (auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        // The header's state is saved before the changes below; giveBackChooserColumns() restores
        // it before the dialog goes.
        m_qtColumns = header->saveState();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        header->hideSection(1);
        header->hideSection(2);
    }
    m_dialog = dialog;
    connect(dialog, &QFileDialog::finished, this, [this, dialog](int result) {
        // The selection is read before the dialog is scheduled for deletion. Only an accepted
        // choice that is still an existing folder replaces the current one.
        const QStringList folders = dialog->selectedFiles();
        giveBackChooserColumns();
        dialog->deleteLater();
        if (result == QDialog::Accepted && !folders.isEmpty() && QFileInfo(folders.first()).isDir())
            setFolder(folders.first());
    });
    // open() does not block: the result comes through finished.
    dialog->open();
    dialog->raise();
    dialog->setFocus();
}

void DesktopPhotoPickerView::giveBackChooserColumns() {
    if (!m_dialog || m_qtColumns.isEmpty()) return;
    if (auto* list = m_dialog->findChild<QTreeView*>(QStringLiteral("treeView")))
        list->header()->restoreState(m_qtColumns);
}

void DesktopPhotoPickerView::layoutParts() {
    const int w = width(), h = height();
    // barTop is 20, so the 44-high top row sits below the status area.
    const int barTop = kTopBar - 44;
    m_cancel->setGeometry(0, barTop, m_cancel->sizeHint().width(), 44);
    const int chooseWidth = m_choose->sizeHint().width();
    m_choose->setGeometry(w - chooseWidth, barTop, chooseWidth, 44);
    // The title keeps 100 pixels clear on each side for the buttons; at width 375 it spans x 100
    // to 275.
    m_title->setGeometry(100, barTop, qMax(0, w - 200), 44);
    const int bottom = h - kBottomBar;
    const int otherWidth = m_other->sizeHint().width();
    m_other->setGeometry(0, bottom, otherWidth, kBottomBar);
    m_folderLabel->setGeometry(otherWidth, bottom, qMax(0, w - otherWidth - 12), kBottomBar);
    m_scroll->setGeometry(0, kTopBar, w, qMax(0, bottom - kTopBar));
    layoutGrid();
    // The empty-folder message covers the grid's area and is raised above it; its visibility is
    // set by setFolder().
    m_emptyLabel->setGeometry(0, kTopBar, w, qMax(0, bottom - kTopBar));
    m_emptyLabel->raise();
    // An open chooser keeps covering the whole picker as it resizes.
    if (m_dialog) {
        m_dialog->setGeometry(rect());
        m_dialog->raise();
    }
}

void DesktopPhotoPickerView::layoutGrid() {
    const int gridWidth = m_scroll->viewport()->width();
    // The height is at least 1, even for an empty folder.
    m_grid->resize(gridWidth, qMax(m_grid->contentHeight(gridWidth), 1));
}

bool DesktopPhotoPickerView::eventFilter(QObject* watched, QEvent* event) {
    // The viewport changes size when it is shown or when a scroll bar comes or goes, so the tiles
    // are re-measured before they are drawn. The event then goes on as usual.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) layoutGrid();
    return QWidget::eventFilter(watched, event);
}

void DesktopPhotoPickerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

// Paints the two bar backgrounds and a one-pixel line at the inner edge of each bar.
void DesktopPhotoPickerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.fillRect(QRect(0, 0, width(), kTopBar), kBar);
    p.fillRect(QRect(0, height() - kBottomBar, width(), kBottomBar), kBar);
    p.fillRect(QRect(0, kTopBar - 1, width(), 1), QColor(0xC8, 0xC7, 0xCC));
    p.fillRect(QRect(0, height() - kBottomBar, width(), 1), QColor(0xC8, 0xC7, 0xCC));
}

void DesktopPhotoPickerView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        emit cancelled();
        return;
    }
    // Return and Enter follow the same minimum rule as the choose button; other keys go to
    // QWidget.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_marked.size() >= m_minimum) {
        emit chosen(marked());
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace platform
