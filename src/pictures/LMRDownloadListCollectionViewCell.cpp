/*
 * Builds and runs one card of the download grid. A rounded background over a shadow holds the
 * cover, a progress overlay shown while downloading, and an option overlay with the stop reason
 * and the continue and delete buttons. setModel keeps only a weak reference to the record, reads
 * its cover and state, and subscribes to that record's progress and done notifications. It first
 * drops any earlier subscription, so a reused card follows only its current record.
 * handleDownloadStatus chooses the visible overlay from the record's status. m_resumed remembers a
 * "继续" tap until that download ends, so a renewed failure can raise a tip.
 */
#include "LMRDownloadListCollectionViewCell.h"

#include "core/LMRConstant.h"
#include "platform/base/Images.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "shell/Function.h"
#include "shell/LMRTipView.h"
#include "shell/Palette.h"
#include "shell/UiKit.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QtMath>

namespace {
platform::View* overlay(QWidget* parent, const QColor& color) {
    auto* v = new platform::View(parent);
    v->setBackgroundColor(color);
    return v;
}

} // namespace

// Sibling widgets created later paint above earlier ones. The shadow is made before the background
// so it lies beneath it, and the option view is made after the download view so it covers it.
LMRDownloadListCollectionViewCell::LMRDownloadListCollectionViewCell(QWidget* parent)
    : platform::CollectionViewCell(parent), m_shadowView(overlay(contentView(), palette::CardShadow)),
      m_bgView(overlay(contentView(), Qt::white)), m_frontCover(new platform::ImageView(m_bgView)),
      m_downloadView(new platform::View(m_bgView)), m_downloadProgressLabel(new QLabel(m_downloadView)),
      m_resumedLabel(new QLabel(QStringLiteral("继续下载中…"), m_downloadView)),
      m_optionView(overlay(m_bgView, palette::CaptionShade)), m_stopReasonLabel(new QLabel(m_optionView)),
      m_continueButton(shell::button({.parent = m_optionView,
                                      .title = QStringLiteral("继续"),
                                      .titleColour = Qt::white,
                                      .size = palette::TextSize::Footnote,
                                      .background = palette::ButtonOnPicture})),
      m_deleteButton(shell::button({.parent = m_optionView,
                                    .title = QStringLiteral("删除"),
                                    .titleColour = Qt::white,
                                    .size = palette::TextSize::Footnote,
                                    .background = palette::ButtonOnPicture})) {
    m_shadowView->setCornerRadius(8);
    m_bgView->setCornerRadius(8);
    m_bgView->setClipsToBounds(true);
    m_frontCover->setContentMode(platform::ImageView::ContentMode::AspectFill);
    m_frontCover->setBackgroundColor(palette::Placeholder);
    // The shade is created after the two labels, so lower() puts it beneath them inside the
    // download view.
    m_downloadViewShadow = overlay(m_downloadView, palette::ProgressShade);
    m_downloadViewShadow->lower();
    m_downloadProgressLabel->setAlignment(Qt::AlignCenter);
    m_downloadProgressLabel->setStyleSheet(QStringLiteral("color: white;"));
    m_downloadProgressLabel->setFont(palette::boldSystemFont(palette::TextSize::Title));
    m_resumedLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_resumedLabel->setStyleSheet(QStringLiteral("color: white;"));
    m_resumedLabel->setFont(palette::systemFont(palette::TextSize::Caption));
    m_resumedLabel->hide();
    m_stopReasonLabel->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    m_stopReasonLabel->setStyleSheet(QStringLiteral("color: white;"));
    m_stopReasonLabel->setFont(palette::systemFont(palette::TextSize::Caption));
    m_stopReasonLabel->hide();
    m_downloadView->hide();
    m_optionView->hide();
    connect(m_continueButton, &QAbstractButton::clicked, this, [this] { continueDownload(); });
    connect(m_deleteButton, &QAbstractButton::clicked, this, [this] { deletePictures(); });
}

QString LMRDownloadListCollectionViewCell::progressText(double progress) {
    // NaN or infinity shows as "0.0 %". Other values are clamped, so 1.7 shows "100.0 %" and -0.2
    // shows "0.0 %".
    if (!qIsFinite(progress)) progress = 0;
    return QString::asprintf("%.1f %%", qBound(0.0, progress, 1.0) * 100);
}

void LMRDownloadListCollectionViewCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    const int w = width();
    // The background sits 3 pixels short of the cell's height, and the shadow is the same size
    // moved down by those 3 pixels, so only its lower edge shows.
    const int h = height() - 3;
    m_shadowView->setGeometry(0, 3, w, h);
    m_bgView->setGeometry(0, 0, w, h);
    m_frontCover->setGeometry(0, 0, w, h);
    m_downloadView->setGeometry(0, 0, w, h);
    m_downloadViewShadow->setGeometry(0, 0, w, h);
    m_downloadProgressLabel->setGeometry(0, 0, w, h);
    // The resumed note fills the lower half, starting 16 pixels below the centred percentage.
    m_resumedLabel->setGeometry(8, h / 2 + 16, w - 16, h / 2 - 16);
    m_optionView->setGeometry(0, 0, w, h);
    // The two buttons keep 12 pixels on each side and between them. For w = 170, bw = (170 - 36) /
    // 2 = 67, so continue spans 12–79 and delete spans 91–158.
    const int bw = (w - 3 * 12) / 2;
    m_continueButton->setGeometry(12, (h - 30) / 2, bw, 30);
    m_deleteButton->setGeometry(24 + bw, (h - 30) / 2, bw, 30);
    // The reason fills the space above the buttons and ends 10 pixels above their top edge.
    m_stopReasonLabel->setGeometry(8, 4, w - 16, (h - 30) / 2 - 10);
    // The elision depends on the label's width, so the reason is fitted again after every resize.
    showStopReason();
}

QString LMRDownloadListCollectionViewCell::fittedReason(const QString& reason, const QFont& font, int width) {
    // What failed on the first line, why on the second ("第3张图片下载失败",
    // "HTTP 404"), each cut with an ellipsis where it is too wide: an answer
    // such as "HTTP 404" is never broken in two.
    const QFontMetrics metrics(font);
    // The split is at the first full-width colon, the one the model puts into the reasons it
    // builds. A reason without one is shown as a single elided line.
    const qsizetype colon = reason.indexOf(QChar(0xff1a));
    const QString what = colon < 0 ? reason : reason.left(colon);
    const QString why = colon < 0 ? QString() : reason.mid(colon + 1).trimmed();
    QString text = metrics.elidedText(what, Qt::ElideRight, width);
    if (!why.isEmpty()) text += u'\n' + metrics.elidedText(why, Qt::ElideRight, width);
    return text;
}

void LMRDownloadListCollectionViewCell::showStopReason() {
    // A record that is already freed gives an empty reason, and the label is then hidden.
    const auto model = m_model.lock();
    const QString reason = model ? model->stopReason() : QString();
    m_stopReasonLabel->setText(fittedReason(reason, m_stopReasonLabel->font(), m_stopReasonLabel->width()));
    // The label may be elided, so the tooltip carries the whole reason.
    m_stopReasonLabel->setToolTip(reason);
    m_stopReasonLabel->setVisible(!reason.isEmpty());
}

void LMRDownloadListCollectionViewCell::stopObserving() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void LMRDownloadListCollectionViewCell::setModel(const LMRDownloadListModelPtr& model) {
    // Observers go first, so a reused card stops hearing about the record it showed before.
    stopObserving();
    // The resumed mark survives only when the same record is set again, for example on a reload of
    // the grid.
    if (model != m_model.lock()) setResumed(false);
    m_model = model;
    // A null record leaves the cover and overlays as the previous record left them, but with no
    // observers.
    if (!model) return;
    // A finished album whose files have gone shows as interrupted, to be resumed or deleted.
    model->checkFilesOfDone();
    m_frontCover->setImage(platform::Images::readFile(model->coverFilePath()));
    m_downloadProgressLabel->setText(progressText(model->downloadProgress()));
    handleDownloadStatus();
    auto& nc = platform::NotificationCenter::defaultCenter();
    // The record is passed as the notification object, so only notifications posted for this very
    // record reach the card.
    const QVariant object = platform::recordVariant(model);
    nc.addObserver(
        this, LMRConstant::NotificationNameDownloading,
        [this](const platform::Notification& n) { handleDownloadProgress(n); }, object);
    nc.addObserver(
        this, LMRConstant::NotificationNameDownloadDone,
        [this](const platform::Notification& n) { handleDownloadDone(n); }, object);
}

void LMRDownloadListCollectionViewCell::handleDownloadStatus() {
    const auto model = m_model.lock();
    if (!model) return;
    switch (model->status()) {
    case LMRDownloadStatusDownloading:
        m_downloadView->show();
        m_optionView->hide();
        m_downloadProgressLabel->setText(progressText(model->downloadProgress()));
        break;
    case LMRDownloadStatusDone:
        m_downloadView->hide();
        m_optionView->hide();
        break;
    case LMRDownloadStatusInterrupted:
        m_downloadView->hide();
        m_optionView->show();
        showStopReason();
        break;
    // Any other status leaves both overlays as they are.
    default:
        break;
    }
}

// A notification without a "progress" entry converts to 0 and shows "0.0 %".
void LMRDownloadListCollectionViewCell::handleDownloadProgress(const platform::Notification& notification) {
    m_downloadProgressLabel->setText(
        progressText(notification.userInfo.value(QStringLiteral("progress")).toDouble()));
    // A chain that stopped announces itself with its last progress.
    const auto model = m_model.lock();
    // A notification arriving while the record is still downloading is only a progress step. Any
    // other status means the chain stopped or the file check found files missing.
    if (!model || model->status() == LMRDownloadStatusDownloading) return;
    handleDownloadStatus();
    // A resumed download that stopped again says so, with why, where the
    // user tapped "继续": the card alone would look as before the tap.
    const bool resumed = m_resumed;
    // The mark is cleared before the tip is raised, so one failure after a "继续" tap gives one tip.
    setResumed(false);
    if (resumed && model->status() == LMRDownloadStatusInterrupted && !model->stopReason().isEmpty())
        new LMRTipView(QStringLiteral("继续下载失败：") + model->stopReason(), LMRTipTypeFailure,
                       tipParent());
}

// The card is not refreshed through handleDownloadStatus here. Hiding both overlays leaves the
// bare cover, the same look as the done status.
void LMRDownloadListCollectionViewCell::handleDownloadDone(const platform::Notification&) {
    setResumed(false);
    m_downloadView->hide();
    m_optionView->hide();
}

void LMRDownloadListCollectionViewCell::setResumed(bool resumed) {
    m_resumed = resumed;
    m_resumedLabel->setVisible(resumed);
}

QWidget* LMRDownloadListCollectionViewCell::tipParent() const {
    // The tip goes over the view of the screen that holds the card, or over the top-level window
    // when no screen is found.
    if (platform::ViewController* screen = Function::viewController(this)) return screen->view();
    return window();
}

void LMRDownloadListCollectionViewCell::continueDownload() {
    const auto model = m_model.lock();
    if (!model) return;
    // The mark is set before the call because the chain can report a stop while
    // continueDownloadImages is still running.
    setResumed(true);
    // The views first: a record whose files are all there completes at once.
    m_downloadView->show();
    m_optionView->hide();
    m_downloadProgressLabel->setText(progressText(model->downloadProgress()));
    model->continueDownloadImages();
}

void LMRDownloadListCollectionViewCell::deletePictures() {
    // Without a delegate the delete button does nothing. The grid sets itself as the delegate for
    // every cell it hands out.
    if (m_delegate) m_delegate->tapDeletePicture(this);
}
