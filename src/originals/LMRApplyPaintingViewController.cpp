/*
 * Builds the painter-application form: captions, a text view, a phone field and an upload grid,
 * placed at fixed offsets inside one vertical scroll view whose grid height and content height
 * come from a PictureGridForm. The form is given layoutContent as its callback, and the grid's
 * block passes each new picture count to the form before the apply button is judged again.
 * changeText enables "申请" only when both text entries are non-empty and the grid holds at least
 * kMinimumPictures pictures. It runs on each appearance and whenever the form's observer calls it
 * while the screen is shown. applyTap disables the button, sends the text, the phone number and
 * the full-size pictures, and on success shows an alert that pops the screen.
 */
#include "LMRApplyPaintingViewController.h"

#include "LMRUploadAlbumCollectionView.h"
#include "OriginalsRequests.h"
#include "PictureGridForm.h"
#include "platform/base/Geometry.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "shell/FormSubmit.h"
#include "shell/Function.h"
#include "shell/Palette.h"

namespace {
// Left and right inset of every form row: each row is the screen width less 30 wide, while the
// grid alone spans the full width.
constexpr int kApplyMargin = 15;

// Callers pass nullptr as the parent; the addSubview loop in setUI then puts each caption into the
// scroll view.
platform::Label* applyCaption(QWidget* parent, const QString& text) {
    auto* label = new platform::Label(text, parent);
    label->setFont(palette::systemFont(palette::TextSize::Body));
    label->setTextColor(palette::TextDark);
    return label;
}
} // namespace

LMRApplyPaintingViewController::LMRApplyPaintingViewController(QObject* parent)
    : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

// Zero until setUI has created the form, so a call before viewDidLoad gets 0.
double LMRApplyPaintingViewController::albumViewConstraintHeight() const {
    return m_form ? m_form->albumViewHeight() : 0;
}

double LMRApplyPaintingViewController::contentViewConstraintHeight() const {
    return m_form ? m_form->contentHeight() : 0;
}

void LMRApplyPaintingViewController::viewDidLoad() {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, true);
    view()->setAutoFillBackground(true);
    QPalette p = view()->palette();
    p.setColor(QPalette::Window, Qt::white);
    view()->setPalette(p);
    setUI();
}

void LMRApplyPaintingViewController::setUI() {
    setTitle(QStringLiteral("申请画师资格"));
    // The button starts disabled, and only changeText turns it on, once every field is filled.
    m_rightItem = new platform::BarButtonItem(QStringLiteral("申请"), [this] { applyTap(); });
    m_rightItem->setEnabled(false);
    navigationItem()->setRightBarButtonItem(m_rightItem);

    m_scroll = new platform::ScrollView(view());
    m_scroll->setAlwaysBounceVertical(true);
    // These widgets are made without a parent and handed to the scroll view in the loop below with
    // an empty frame; layoutContent gives them their real frames.
    m_applyLabel = applyCaption(nullptr, QStringLiteral("申请说明"));
    m_textView = new platform::TextView;
    m_textView->setPlaceholder(QStringLiteral("申请说明"));
    m_textView->setFont(palette::systemFont(palette::TextSize::Body));
    m_phoneLabel = applyCaption(nullptr, QStringLiteral("手机号"));
    m_phone = new platform::TextField;
    m_phone->setPlaceholderText(QStringLiteral("手机号"));
    m_phone->setBorder(1, palette::InputBorder);
    m_phone->setCornerRadius(4);
    m_countLabel = applyCaption(nullptr, QStringLiteral("作品（至少4张）"));
    m_grid = new LMRUploadAlbumCollectionView;
    for (QWidget* w : {static_cast<QWidget*>(m_applyLabel), static_cast<QWidget*>(m_textView),
                       static_cast<QWidget*>(m_phoneLabel), static_cast<QWidget*>(m_phone),
                       static_cast<QWidget*>(m_countLabel), static_cast<QWidget*>(m_grid)})
        m_scroll->addSubview(w, QRectF());

    // Everything above the grid and below it takes 270.
    m_form = new originals::PictureGridForm(
        originals::PictureGridForm::kAroundKeyboard, platform::Screen::height(), [this] { layoutContent(); },
        this);
    // Set only after m_form exists, because gridChanged uses m_form without a check.
    m_grid->setBlock([this] { gridChanged(); });
    // First layout, now that the form can supply the grid and content heights.
    layoutContent();
}

void LMRApplyPaintingViewController::gridChanged() {
    if (!m_grid) return;
    // The count goes to the form first, then the button is judged again, since adding or removing
    // pictures can cross the four-picture minimum.
    m_form->gridChanged(m_grid->pictureCount());
    changeText();
}

void LMRApplyPaintingViewController::layoutContent() {
    // Guards against a layout pass that comes before setUI has built the scroll view and the form.
    if (!m_scroll || !m_form) return;
    const double w = platform::Screen::width();
    m_scroll->setGeometry(view()->rect());
    // Fixed stack: caption at 10, text view 35 to 145, phone caption at 155, phone field 180 to
    // 216, count caption at 226, grid from 254. On a 375-wide screen each row is 345 wide.
    m_scroll->setSubviewFrame(m_applyLabel, QRectF(kApplyMargin, 10, w - 2 * kApplyMargin, 20));
    m_scroll->setSubviewFrame(m_textView, QRectF(kApplyMargin, 35, w - 2 * kApplyMargin, 110));
    m_scroll->setSubviewFrame(m_phoneLabel, QRectF(kApplyMargin, 155, w - 2 * kApplyMargin, 20));
    m_scroll->setSubviewFrame(m_phone, QRectF(kApplyMargin, 180, w - 2 * kApplyMargin, 36));
    m_scroll->setSubviewFrame(m_countLabel, QRectF(kApplyMargin, 226, w - 2 * kApplyMargin, 20));
    m_scroll->setSubviewFrame(m_grid, QRectF(0, 254, w, m_form->albumViewHeight()));
    // The scroll height is the form's content height, not the grid's bottom edge.
    m_scroll->setContentSize(QSizeF(w, m_form->contentHeight()));
}

void LMRApplyPaintingViewController::viewDidLayoutSubviews() {
    layoutContent();
}

// Observed from each appearance to the next disappearance, so that typing
// after the picker or the browser covered the screen still counts.
void LMRApplyPaintingViewController::viewWillAppear(bool animated) {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    m_form->startObserving(view(), [this] { changeText(); });
    // Judged once now, so the button matches text or pictures that changed while the screen was
    // covered.
    changeText();
}

void LMRApplyPaintingViewController::viewWillDisappear(bool) {
    m_form->stopObserving();
}

void LMRApplyPaintingViewController::changeText() {
    // Returns while the widgets are missing, as before setUI has run.
    if (!m_rightItem || !m_textView || !m_phone || !m_grid) return;
    // Example: text and phone filled with 3 pictures keeps the button off, and a fourth picture
    // turns it on. Text made only of spaces counts as filled.
    m_rightItem->setEnabled(!m_textView->text().isEmpty() && !m_phone->text().isEmpty() &&
                            m_grid->pictureCount() >= kMinimumPictures);
}

void LMRApplyPaintingViewController::didTapAnywhere() {
    platform::endEditing(view());
}

void LMRApplyPaintingViewController::applyTap() {
    // Editing ends first, so the texts read below are final.
    platform::endEditing(view());
    // Off while the request runs; the same item is handed to FormSubmit::enabling.
    m_rightItem->setEnabled(false);
    const shell::FormSubmit submit(this, {QStringLiteral("申请中"), QStringLiteral("申请失败！")},
                                   shell::FormSubmit::enabling(m_rightItem));

    // The pictures as they were picked, in the order chosen.
    const QList<QImage> pictures = *m_grid->imagesFull();
    // The success path holds a guarded pointer, so an answer that comes after the screen is gone
    // does nothing.
    QPointer<LMRApplyPaintingViewController> self(this);
    originals::applyToPaint(m_textView->text(), m_phone->text(), pictures, this, submit.succeeded([self] {
        if (!self) return;
        // The alert's only button pops this screen through Function::popSoon.
        platform::AlertController::alert({}, QStringLiteral("申请成功"), QStringLiteral("确定"), {},
                                         [self](int) { Function::popSoon(self); })
            ->show(self->view());
    }),
                            submit.failed());
}
