#pragma once

#include "platform/ui/View.h"

#include <QImage>
#include <QString>

class QLabel;
class QPushButton;

// Saves the picture on screen to the photo album: SD, the picture already
// shown, or HD, the full-size picture downloaded first with its percentage
// shown. The last choice is remembered under KeySavePictureType (1 SD, 2 HD)
// and ticked the next time. The caller sets sdImage and hdDownloadURL and
// adds the chooser to a view that covers the screen.
class LMRSavePictureAlertView : public platform::View {
    Q_OBJECT
public:
    static LMRSavePictureAlertView* instanceView();

    QImage sdImage() const { return m_sdImage; }
    void setSdImage(const QImage& image) { m_sdImage = image; }
    QString hdDownloadURL() const { return m_hdDownloadURL; }
    void setHdDownloadURL(const QString& url) { m_hdDownloadURL = url; }

    void sdTap();
    void hdTap();
    void cancelTap();
    // Ticks a choice and stores it: 1 SD, 2 HD, 0 neither (nothing stored);
    // any other value changes nothing.
    void handleSelectedImage(int choice);

    // "25.0%" for 512 of 2048 bytes; empty while the size is unknown.
    static QString progressText(qint64 received, qint64 expected);

    QPushButton* sdBtn() const { return m_sdBtn; }
    QPushButton* hdBtn() const { return m_hdBtn; }
    QPushButton* cancelBtn() const { return m_cancelBtn; }
    QLabel* sdSelected() const { return m_sdSelected; }
    QLabel* hdSelected() const { return m_hdSelected; }
    platform::View* actionView() const { return m_actionView; }

private:
    explicit LMRSavePictureAlertView(QWidget* parent = nullptr);
    // The view of the screen that holds the chooser, where the feedback goes.
    QWidget* ownerView() const;

    QImage m_sdImage;
    QString m_hdDownloadURL;
    platform::View* m_actionView;
    QPushButton* m_sdBtn;
    QPushButton* m_hdBtn;
    QPushButton* m_cancelBtn;
    QLabel* m_sdSelected;
    QLabel* m_hdSelected;
    bool m_closing = false;
};
