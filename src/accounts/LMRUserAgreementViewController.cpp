/*
 * Shows the bundled user agreement as read-only body text below the navigation bar. viewDidLoad
 * creates and styles the text view, fills it from agreementText, lays it out once and then returns
 * the cursor and scroll position to the start. After that, viewDidLayoutSubviews keeps the view
 * sized to the space under the top bar, and viewWillAppear makes sure the bar is shown.
 */
#include "LMRUserAgreementViewController.h"

#include "platform/ui/NavigationController.h"
#include "shell/Palette.h"

#include <QScrollBar>

LMRUserAgreementViewController::LMRUserAgreementViewController(QObject* parent)
    : platform::ViewController(parent) {}

QString LMRUserAgreementViewController::agreementText() {
    return QStringLiteral(
        "Lumora 用户协议\n\n"
        "一、协议的接受\n"
        "在注册或使用 Lumora 之前，请你仔细阅读本协议。你注册、登录或使用 "
        "Lumora，即表示你已阅读并同意本协议的全部内容。\n\n"
        "二、账号\n"
        "1. 你可以使用手机号或邮箱注册账号，并应保证所填信息真实、有效。\n"
        "2. 账号仅限你本人使用，请妥善保管密码。因你保管不善造成的损失由你自行承担。\n"
        "3. 如发现账号被他人使用，请立即修改密码并通过「反馈建议」告知我们。\n\n"
        "三、内容\n"
        "1. 你在 Lumora 发布的图片、评论等内容，应为你本人创作或已获得授权，不得侵犯他人的合法权益。\n"
        "2. 不得发布违反法律法规、公序良俗的内容；我们有权删除此类内容，并视情节限制或停用相关账号。\n"
        "3. 你发布的原创作品的著作权归你所有；你同意 Lumora 在提供服务的范围内展示这些作品。\n\n"
        "四、个人信息\n"
        "我们只收集提供服务所需的信息（如手机号、邮箱、昵称和头像），不会向第三方出售你的个人信息。\n\n"
        "五、服务的变更与中止\n"
        "我们可能根据运营需要调整、中止部分服务，并会尽量提前告知。\n\n"
        "六、其他\n"
        "本协议的修改会在应用内公布。若你不同意修改后的协议，可以停止使用 Lumora；继续使用即视为接受。\n");
}

void LMRUserAgreementViewController::viewDidLoad() {
    setTitle(QStringLiteral("用户协议"));
    m_textView = new platform::TextView(view());
    m_textView->setEditable(false);
    m_textView->setTextContainerInset(QMargins(8, 14, 8, 8));
    m_textView->setFont(palette::systemFont(palette::TextSize::Body));
    m_textView->setTextColor(palette::TextDark);
    m_textView->setBackgroundColor(Qt::white);
    m_textView->setText(agreementText());
    // The view is given its real size before it is scrolled back to the start.
    viewDidLayoutSubviews();
    // Setting the text leaves the cursor, and the view, at its end: the
    // agreement is read from its start, below its top margin.
    m_textView->moveCursor(QTextCursor::Start);
    m_textView->verticalScrollBar()->setValue(0);
}

void LMRUserAgreementViewController::viewWillAppear(bool animated) {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void LMRUserAgreementViewController::viewDidLayoutSubviews() {
    // Layout can run before viewDidLoad has created the text view, and then there is nothing to
    // place.
    if (!m_textView) return;
    const int top = topBarHeight();
    // The text view fills the view below the top bar. For example, a view 600 high with a 64 top
    // bar gives a text view at y 64 that is 536 high.
    m_textView->setGeometry(0, top, view()->width(), view()->height() - top);
}
