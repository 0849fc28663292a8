#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QFileDialog;
class QLabel;
class QPushButton;
class QScrollArea;

namespace platform {

class PhotoGrid;

// The photo library's picker inside the application's window, as a phone
// shows it over the screen: the pictures of a folder (the Pictures folder
// first), newest first, as a grid of square thumbnails. A tap marks a
// picture, "选择" hands the marked ones over ("取消" hands nothing); in the
// single-picture look a double tap hands one over at once. "其他文件夹…"
// browses to another folder with the desktop's folder chooser, drawn over
// the picker. The owner takes it off the screen; neither ever becomes a
// window of its own.
class DesktopPhotoPickerView : public QWidget {
    Q_OBJECT
public:
    static const QString kTitle;
    static const QString kCancel;
    static const QString kChoose;
    static const QString kOtherFolder;
    static const QString kEmpty;

    // `maximum` 1 is the single-picture look. `suffixes` are the kinds of
    // file shown, in lower case.
    DesktopPhotoPickerView(QWidget* window, const QString& folder, const QStringList& suffixes, int maximum);
    ~DesktopPhotoPickerView() override;

    // "选择" waits for this many marked pictures (1 unless set).
    void setMinimum(int minimum);
    QString folder() const { return m_folder; }
    void setFolder(const QString& folder);
    // The files shown, in their order on the grid.
    QStringList files() const { return m_files; }
    // Marked files, in the order they were marked.
    QStringList marked() const;
    int thumbnailsLoaded() const;
    // Where a file's tile lies, in this view's coordinates (it may be
    // scrolled out of sight); empty for a file not shown.
    QRect tileRect(int index) const;

    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* chooseButton() const { return m_choose; }
    QPushButton* otherFolderButton() const { return m_other; }
    // The folder chooser while it is open; it covers the picker.
    QFileDialog* folderDialog() const;

signals:
    void cancelled();
    void chosen(const QStringList& files);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class PhotoGrid;
    void layoutParts();
    void layoutGrid();
    void toggle(int index);
    void chooseNow(int index);
    void updateChooseButton();
    void browse();
    // Qt writes the chooser's columns to the user's settings as it goes, for
    // every chooser of the desktop: they go back to Qt's own first.
    void giveBackChooserColumns();
    bool isMovie(int index) const;

    QPointer<QWidget> m_window;
    QString m_folder;
    QStringList m_suffixes;
    int m_maximum;
    int m_minimum = 1;
    QStringList m_files;
    QList<int> m_marked;
    QHash<int, QImage> m_thumbnails;
    quint64 m_generation = 0;

    QLabel* m_title;
    QPushButton* m_cancel;
    QPushButton* m_choose;
    QPushButton* m_other;
    QLabel* m_folderLabel;
    QLabel* m_emptyLabel;
    QScrollArea* m_scroll;
    PhotoGrid* m_grid;
    QPointer<QFileDialog> m_dialog;
    QByteArray m_qtColumns; // the chooser's columns as Qt laid them out
};

} // namespace platform
