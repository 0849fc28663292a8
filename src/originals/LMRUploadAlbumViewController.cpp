/*
 * Builds the album upload form inside a scroll view: a text view, a caption, the picture grid, a
 * stepper with its value label and a hint. All placement happens in layoutContent, which the
 * PictureGridForm also calls back, and the grid and content heights come from that form. The
 * grid's block reports every reload to gridChanged. Text changes reach changeText through the
 * form's observing, which runs only between viewWillAppear and viewWillDisappear. Both paths
 * re-check whether the upload button is enabled.
 */
#include "LMRUploadAlbumViewController.h"

#include "LMRUploadAlbumCollectionView.h"
#include "PictureGridForm.h"
#include "platform/base/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/TextView.h"
#include "shell/Function.h"
#include "shell/Palette.h"

namespace {
constexpr int kUploadMargin = 15;
constexpr int kGridTop = 155;

platform::Label* uploadCaption(const QString& text, const QColor& colour = palette::TextDark) {
    auto* label = new platform::Label(text);
    label->setFont(palette::systemFont(palette::TextSize::Body));
    label->setTextColor(colour);
    return label;
}
} // namespace

LMRUploadAlbumViewController::LMRUploadAlbumViewController(QObject* parent)
    : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

double LMRUploadAlbumViewController::albumViewConstraintHeight() const {
    // Before viewDidLoad creates the form, this and contentViewConstraintHeight return 0.
    return m_form ? m_form->albumViewHeight() : 0;
}

double LMRUploadAlbumViewController::contentViewConstraintHeight() const {
    return m_form ? m_form->contentHeight() : 0;
}

void LMRUploadAlbumViewController::viewDidLoad() {
    setTitle(QStringLiteral("上传原创画集"));
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, false);
    view()->setAutoFillBackground(true);
    QPalette p = view()->palette();
    p.setColor(QPalette::Window, Qt::white);
    view()->setPalette(p);

    m_rightItem = new platform::BarButtonItem(QStringLiteral("上传"), [this] { uploadTap(); });
    // Starts disabled; changeText enables it once the form holds a text and enough pictures.
    m_rightItem->setEnabled(false);
    navigationItem()->setRightBarButtonItem(m_rightItem);

    m_scroll = new platform::ScrollView(view());
    m_scroll->setAlwaysBounceVertical(true);
    m_textView = new platform::TextView;
    m_textView->setPlaceholder(QStringLiteral("说点什么.."));
    m_textView->setTextColor(palette::AlbumFormText);
    m_textView->setFont(palette::systemFont(palette::TextSize::Body));
    m_albumLabel = uploadCaption(QStringLiteral("画集图片（4-9张）"));
    m_grid = new LMRUploadAlbumCollectionView;
    m_countLabel = uploadCaption(QStringLiteral("画集数量"));
    m_stepper = new platform::Stepper;
    m_stepper->setMinimumValue(0);
    m_stepper->setMaximumValue(3);
    connect(m_stepper, &platform::Stepper::valueChanged, this, [this] { valueChanged(); });
    m_albumCount = uploadCaption(QStringLiteral("0"));
    m_albumCount->setAlignment(Qt::AlignCenter);
    m_desLabel = uploadCaption(QStringLiteral("选好图片和数量后即可上传"), palette::Muted);
    for (QWidget* w : {static_cast<QWidget*>(m_textView), static_cast<QWidget*>(m_albumLabel),
                       static_cast<QWidget*>(m_grid), static_cast<QWidget*>(m_countLabel),
                       static_cast<QWidget*>(m_stepper), static_cast<QWidget*>(m_albumCount),
                       static_cast<QWidget*>(m_desLabel)})
        m_scroll->addSubview(w, QRectF());

    m_form = new originals::PictureGridForm(
        kBelowGrid, platform::Screen::height(), [this] { layoutContent(); }, this);
    // Every reload of the grid, including those after picking or deleting pictures, goes through
    // gridChanged.
    m_grid->setBlock([this] { gridChanged(); });
    layoutContent();
}

void LMRUploadAlbumViewController::gridChanged() {
    if (!m_grid || !m_form) return;
    // The form is told the new count, then the button is re-checked, since the picture count is
    // part of its condition.
    m_form->gridChanged(m_grid->pictureCount());
    changeText();
}

void LMRUploadAlbumViewController::layoutContent() {
    if (!m_scroll || !m_form) return;
    const double w = platform::Screen::width();
    const double g = m_form->albumViewHeight();
    m_scroll->setGeometry(view()->rect());
    m_scroll->setSubviewFrame(m_textView, QRectF(kUploadMargin, 10, w - 2 * kUploadMargin, 110));
    m_scroll->setSubviewFrame(m_albumLabel, QRectF(kUploadMargin, 128, w - 2 * kUploadMargin, 20));
    m_scroll->setSubviewFrame(m_grid, QRectF(0, kGridTop, w, g));
    // Everything under the grid is placed from the grid's bottom plus 12; with W = 375 the stepper
    // sits at x = 375 − 15 − 94 = 266, and the count label 40 further left at 226, 32 wide.
    const double below = kGridTop + g + 12;
    m_scroll->setSubviewFrame(m_countLabel, QRectF(kUploadMargin, below + 4, 90, 22));
    m_scroll->setSubviewFrame(m_albumCount, QRectF(w - kUploadMargin - 94 - 40, below + 4, 32, 22));
    m_scroll->setSubviewFrame(m_stepper, QRectF(w - kUploadMargin - 94, below, 94, 29));
    m_scroll->setSubviewFrame(m_desLabel, QRectF(kUploadMargin, below + 40, w - 2 * kUploadMargin, 20));
    m_scroll->setContentSize(QSizeF(w, m_form->contentHeight()));
}

void LMRUploadAlbumViewController::viewDidLayoutSubviews() {
    layoutContent();
}

void LMRUploadAlbumViewController::viewWillAppear(bool animated) {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    // Uses m_form without a check, so it relies on viewDidLoad having run; each start is matched
    // by the stopObserving in viewWillDisappear.
    m_form->startObserving(view(), [this] { changeText(); });
}

void LMRUploadAlbumViewController::viewWillDisappear(bool) {
    m_form->stopObserving();
}

void LMRUploadAlbumViewController::changeText() {
    if (!m_rightItem || !m_textView || !m_grid) return;
    // Enabled only with a non-empty text and at least four pictures; a text with three pictures
    // leaves it disabled.
    m_rightItem->setEnabled(!m_textView->text().isEmpty() && m_grid->pictureCount() >= kMinimumPictures);
}

void LMRUploadAlbumViewController::valueChanged() {
    // The stepper's value is shown with no decimals, for example 2.0 as "2".
    m_albumCount->setText(QString::number(m_stepper->value(), 'f', 0));
}

void LMRUploadAlbumViewController::uploadTap() {}

void LMRUploadAlbumViewController::alertViewClickedButtonAtIndex(int index) {
    // Any button but the first leaves the screen as it is.
    if (index != 0) return;
    Function::popSoon(this);
}
