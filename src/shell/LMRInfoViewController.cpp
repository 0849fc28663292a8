#include "LMRInfoViewController.h"

#include "LMRBackgroundView.h"
#include "Palette.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace {
constexpr int kMargin = 15;
constexpr int kParagraphGap = 12;

const char* const kStatement[] = {
    "本应用中的图片、图集与文章来自网络及用户上传，版权归原作者所有。",
    "本应用仅供浏览与交流，不将这些内容用于任何商业用途。转载或使用请注明出处，并取得原作者的许可。",
    "如果您认为本应用中的内容侵犯了您的权益，请通过「我」页面中的意见反馈与我们联系，我们核实后会尽快删除。",
};
} // namespace

LMRInfoViewController::LMRInfoViewController(QObject* parent) : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

void LMRInfoViewController::viewDidLoad() {
    setTitle(QStringLiteral("版权声明"));
    m_backgroundView = new LMRBackgroundView(view());
    for (const char* text : kStatement) {
        auto* paragraph = new platform::Label(QString::fromUtf8(text), m_backgroundView);
        paragraph->setNumberOfLines(0);
        paragraph->setFont(palette::systemFont(palette::TextSize::Body));
        paragraph->setTextColor(palette::TextDark);
        m_paragraphs << paragraph;
    }
    // Lays out once at load; later size changes come back through viewDidLayoutSubviews.
    viewDidLayoutSubviews();
}

void LMRInfoViewController::viewDidLayoutSubviews() {
    // Layout may run before viewDidLoad has built the views; in that case it does nothing.
    if (!m_backgroundView) return;
    // Under a translucent bar the text starts below it.
    const int top = topBarHeight();
    m_backgroundView->setGeometry(0, top, view()->width(), view()->height() - top);
    const int width = m_backgroundView->width() - 2 * kMargin;
    int y = kMargin;
    for (platform::Label* paragraph : m_paragraphs) {
        // Each label's height is measured at the fixed width, so long paragraphs wrap onto more
        // lines.
        const int height = paragraph->sizeThatFits(QSize(width, QWIDGETSIZE_MAX)).height();
        paragraph->setGeometry(kMargin, y, width, height);
        y += height + kParagraphGap;
    }
}
