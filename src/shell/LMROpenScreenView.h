#pragma once

#include "platform/ui/View.h"

#include <QPointer>
#include <QSize>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarController.h"

// The start screen: the launch image with the picture of the previous launch,
// its name and author, over the whole shell for 3 s, then a 0.7 s fade. While
// it shows, it asks the server for the next picture and keeps it (os.jpg and
// its record under KeyOpenScreen) for the next launch.
class LMROpenScreenView : public platform::View {
    Q_OBJECT
public:
    static constexpr int kShowMs = 3000;
    static constexpr int kFadeMs = 700;

    // A new start screen as large as the screen, not yet shown anywhere.
    static LMROpenScreenView* instanceScreenView();
    // What the albums tab does when its view loads: a new start screen,
    // started, laid over the whole tab bar controller's view.
    static LMROpenScreenView* showOver(platform::TabBarController* tabBarController);

    // Runs the whole start screen: launch image, stored picture, the request
    // for the next one, then the fade, after which the view removes itself.
    // (Named so as not to be taken for QWidget::hide.)
    void hideOpenScreen();
    void loadLaunchImageView();
    void loadInfo();
    // Touches only the cache and the picture file, never this view, so it
    // may finish after the view has gone.
    void requestPaintingInfo();

    // At launch, before the screens are built: decodes the pictures the start
    // screen will show on worker threads, so they are ready for its first
    // frame; forgetPicturesAhead() drops (waiting for) what no start screen took.
    static void decodePicturesAhead();
    static void forgetPicturesAhead();

    // The launch image for a screen of `size` points.
    static QString launchImageName(const QSize& size);
    // Library/Info/OpenScreen/os.jpg (the folder is made when missing).
    static QString pictureFilePath();

    platform::ImageView* launchImageView() const { return m_launchImageView; }
    platform::ImageView* paintingImageView() const { return m_paintingImageView; }
    platform::Label* nameLabel() const { return m_nameLabel; }
    platform::Label* authorLabel() const { return m_authorLabel; }

protected:
    explicit LMROpenScreenView(QWidget* parent = nullptr);

private:
    QPointer<platform::ImageView> m_launchImageView;
    QPointer<platform::ImageView> m_paintingImageView;
    QPointer<platform::Label> m_nameLabel;
    QPointer<platform::Label> m_authorLabel;
};
