/*
 * Builds and runs the start screen. At launch, decodePicturesAhead starts decoding the launch
 * image and the stored or bundled picture, at their shown size, into a static PicturesAhead.
 * showOver then makes a view, and its hideOpenScreen takes those results when they were decoded
 * for this size, or else loads the images synchronously. It then fills the caption from the cached
 * record, asks for the next picture and fades out. The request's callback writes only os.jpg and
 * the KeyOpenScreen record, so the next launch shows what this one fetched.
 */
#include "LMROpenScreenView.h"

#include "Function.h"
#include "LMROpenScreenModel.h"
#include "Palette.h"
#include "ShellRequests.h"
#include "core/CacheManager.h"
#include "core/FileManager.h"
#include "core/LMRConstant.h"
#include "platform/base/DataFolder.h"
#include "platform/base/Geometry.h"
#include "platform/base/ImageLoader.h"
#include "platform/base/Images.h"
#include "platform/base/LogQuote.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewAnimation.h"

#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOpenScreen, "lumora.openscreen")

namespace {
constexpr int kInfoHeight = 140; // the foot of the launch image under the picture

// The name and author sit on a light shade at the foot of the picture, on the
// right; below the picture the launch image shows the application's name.
void styleCaption(platform::Label* label, const QFont& font, const QColor& color, const QRect& frame) {
    label->setGeometry(frame);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFont(font);
    label->setTextColor(color);
}

// The name and author shown for a stored picture's record, or for the bundled one.
std::pair<QString, QString> captionTexts(const LMROpenScreenModel* record) {
    // A stored record supplies its own name and puts "by" before the author; without a record the
    // bundled picture's fixed caption is used.
    if (record) return {record->name, QStringLiteral("by %1").arg(record->author)};
    return {QStringLiteral("daz"), QStringLiteral("by 雾屿")};
}

void storeNextPicture(const LMROpenScreenModelPtr& record, const QByteArray& data) {
    // An empty body, or bytes that do not decode as an image, never replace os.jpg.
    if (data.isEmpty() || platform::ImageLoader::decode(data).isNull()) {
        qCInfo(lcOpenScreen) << "the next start picture did not arrive as a picture; keeping the current one";
        return;
    }
    const QString path = LMROpenScreenView::pictureFilePath();
    // The path is empty when the folder is unavailable, and then nothing is stored.
    if (path.isEmpty()) return;
    if (!platform::DataFolder::writeFile(path, data)) {
        qCWarning(lcOpenScreen) << "could not write the start picture";
        return;
    }
    // The record is saved only after the file is written, so a failed write does not store the new
    // record.
    CacheManager::saveObjectValue(platform::recordVariant(record), QLatin1String(LMRConstant::KeyOpenScreen));
}
} // namespace

LMROpenScreenView::LMROpenScreenView(QWidget* parent) : platform::View(parent) {
    setGeometry(platform::Screen::bounds());
    setBackgroundColor(Qt::white);
    // It fills all of itself, so whatever it covers is not drawn while it shows
    // (while it fades, its opacity effect makes it see-through again).
    setAttribute(Qt::WA_OpaquePaintEvent);
    const int w = width(), h = height();

    m_launchImageView = new platform::ImageView(this);
    m_launchImageView->setGeometry(rect());
    m_launchImageView->setContentMode(platform::ImageView::ContentMode::AspectFill);

    m_paintingImageView = new platform::ImageView(this);
    // The picture fills the screen except the bottom 140 points; on a 667-point-high screen it is
    // 527 high.
    m_paintingImageView->setGeometry(0, 0, w, h - kInfoHeight);
    m_paintingImageView->setContentMode(platform::ImageView::ContentMode::AspectFill);

    const int pictureBottom = h - kInfoHeight;
    auto* shade = new platform::View(this);
    // The shade is 56 high and ends at the picture's bottom edge. The name label (22 high, 50
    // above that edge) and the author label (18 high, 26 above it) both sit inside it.
    shade->setGeometry(0, pictureBottom - 56, w, 56);
    shade->setBackgroundColor(palette::StartCaptionShade);

    m_nameLabel = new platform::Label(this);
    styleCaption(m_nameLabel, palette::boldSystemFont(palette::TextSize::Callout), Qt::white,
                 QRect(15, pictureBottom - 50, w - 30, 22));
    m_authorLabel = new platform::Label(this);
    styleCaption(m_authorLabel, palette::systemFont(palette::TextSize::Caption), palette::TextOnPicture,
                 QRect(15, pictureBottom - 26, w - 30, 18));
}

LMROpenScreenView* LMROpenScreenView::instanceScreenView() {
    return new LMROpenScreenView;
}

LMROpenScreenView* LMROpenScreenView::showOver(platform::TabBarController* tabBarController) {
    // A null controller gets no view at all.
    if (!tabBarController) return nullptr;
    LMROpenScreenView* view = instanceScreenView();
    // The fade is scheduled before reparenting. In Qt, setParent hides a widget, which is why
    // show() follows; the geometry is set again in the parent's coordinates.
    view->hideOpenScreen();
    view->setParent(tabBarController->view());
    view->setGeometry(platform::Screen::bounds());
    view->raise();
    view->show();
    return view;
}

void LMROpenScreenView::hideOpenScreen() {
    loadLaunchImageView();
    loadInfo();
    requestPaintingInfo();
    // The view stays fully shown for kShowMs, then fades over kFadeMs. It removes itself only when
    // the animation finishes, so an interrupted fade leaves it in place.
    platform::ViewAnimation::animate(
        kFadeMs, kShowMs, platform::AnimationCurve::EaseInOut, [this] { platform::setAlpha(this, 0); },
        [this](bool finished) {
            if (finished) removeFromSuperview();
        },
        this);
}

QString LMROpenScreenView::launchImageName(const QSize& size) {
    // For example, 320×480 gives launch_640_960_0, 320×568 gives launch_640_1136_0, 414 wide gives
    // launch_1242_2208_0, and any other width, 375 included, gives launch_750_1334_0.
    switch (size.width()) {
    case 320:
        return size.height() == 480 ? QStringLiteral("launch_640_960_0")
                                    : QStringLiteral("launch_640_1136_0");
    case 414:
        return QStringLiteral("launch_1242_2208_0");
    default:
        return QStringLiteral("launch_750_1334_0");
    }
}

namespace {
// The launch image and the picture being decoded ahead at the size they show
// (for the screen they were decoded for), and the file the picture was read
// from (empty for the bundled one).
struct PicturesAhead {
    QSize screen;
    std::shared_future<QImage> launchImage;
    QString path;
    std::shared_future<QImage> image;
};
PicturesAhead& picturesAhead() {
    // A function-local static shared by the launch-time decode and the first start screen that
    // takes its results.
    static PicturesAhead ahead;
    return ahead;
}
} // namespace

void LMROpenScreenView::decodePicturesAhead() {
    // Each on a thread of its own (the launch image is needed first), at the
    // size it is drawn: a full-screen picture scaled at every paint was most
    // of the first frame's drawing.
    const QSize screen = platform::Screen::bounds().size();
    // On a 375×667 screen the picture is decoded at 375×527 (times the pixel ratio).
    const QSize picture(screen.width(), screen.height() - kInfoHeight);
    const qreal ratio = qApp->devicePixelRatio();
    PicturesAhead& ahead = picturesAhead();
    ahead.screen = screen;
    ahead.launchImage = platform::Images::namedFillingAhead(launchImageName(screen), screen, ratio);
    const auto record = CacheManager::record<LMROpenScreenModel>(QLatin1String(LMRConstant::KeyOpenScreen));
    // With no record the bundled picture is decoded and path stays empty; loadInfo relies on that
    // to tell the two apart.
    if (record) {
        ahead.path = pictureFilePath();
        ahead.image = platform::Images::decodeFileFillingAhead(ahead.path, picture, ratio);
    } else {
        ahead.image =
            platform::Images::namedFillingAhead(QStringLiteral("open_screen_default.jpg"), picture, ratio);
    }
}

void LMROpenScreenView::forgetPicturesAhead() {
    // Assigning an empty struct releases every future that no start screen took.
    picturesAhead() = {};
}

void LMROpenScreenView::loadLaunchImageView() {
    PicturesAhead& ahead = picturesAhead();
    // Taking the future out means only the first view uses it; any later view, or one whose size
    // differs from the screen decoded for, loads the named image synchronously.
    const std::shared_future<QImage> launchImage = std::exchange(ahead.launchImage, {});
    if (launchImage.valid() && ahead.screen == size()) {
        m_launchImageView->setImage(launchImage.get());
        return;
    }
    m_launchImageView->setImage(platform::Images::named(launchImageName(platform::Screen::bounds().size())));
}

QString LMROpenScreenView::pictureFilePath() {
    const QString folder = FileManager::folderPath(QStringLiteral("OpenScreen"));
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("os.jpg"));
}

void LMROpenScreenView::loadInfo() {
    const auto record = CacheManager::record<LMROpenScreenModel>(QLatin1String(LMRConstant::KeyOpenScreen));
    // The whole struct is taken, so what was decoded ahead serves only one view.
    PicturesAhead ahead = std::exchange(picturesAhead(), {});
    const bool decodedForThis = ahead.image.valid() && ahead.screen == size();
    if (record) {
        const QString path = pictureFilePath();
        // The image decoded ahead is used only if it came from this same file at this size;
        // otherwise the file is read synchronously.
        m_paintingImageView->setImage(
            decodedForThis && ahead.path == path ? ahead.image.get() : platform::Images::readFile(path));
    } else {
        m_paintingImageView->setImage(
            decodedForThis && ahead.path.isEmpty()
                ? ahead.image.get()
                : platform::Images::named(QStringLiteral("open_screen_default.jpg")));
    }
    const auto [name, author] = captionTexts(record.get());
    m_nameLabel->setText(name);
    m_authorLabel->setText(author);
}

void LMROpenScreenView::requestPaintingInfo() {
    // A damaged, refused or failed answer keeps the stored picture.
    shell::nextStartPicture(nullptr, [](const LMROpenScreenModelPtr& next) {
        // A null record removes the stored one, so the next launch falls back to the bundled
        // picture and caption; os.jpg itself is left on disk.
        if (!next) {
            CacheManager::removeObjectForKey(QLatin1String(LMRConstant::KeyOpenScreen));
            return;
        }
        const auto stored =
            CacheManager::record<LMROpenScreenModel>(QLatin1String(LMRConstant::KeyOpenScreen));
        // The same image URL as the stored record means nothing new to fetch.
        if (stored && stored->image == next->image) return;
        // The callbacks capture only the record's shared pointer, never the view, and no progress
        // handler is passed.
        platform::ImageLoader::shared().downloader().download(
            QUrl(next->image), platform::ImageDownloader::Priority::Low, {},
            [next](const QByteArray& bytes, const platform::ImageLoadError& error) {
                // A failed fetch is only logged; the stored picture and record stay.
                if (error) {
                    qCInfo(lcOpenScreen).noquote()
                        << "the next start picture could not be fetched:" << logQuote(error.message);
                    return;
                }
                storeNextPicture(next, bytes);
            });
    });
}
