/*
 * Runs an eight-question test. viewDidLoad builds the views, fills the question, picture and score
 * tables, and shows question 1. Picking an answer records its tag and fades in the next button;
 * next adds that answer's six scores and moves on. After question 8, finish picks the highest
 * total, stores its index, and shows the result view; retest clears the scores and shows question
 * 1 again. The static helpers read the stored index for other screens, falling back to -1 or group
 * 1 when there is none.
 */
#include "LMRPropertyTestViewController.h"

#include "core/CacheManager.h"
#include "core/Coerce.h"
#include "core/LMRConstant.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/Palette.h"

#include <QPainterPath>
#include <QRegion>

namespace {

struct PropertyType {
    const char* name;
    const char* image;
};
// The position in this table is the index that finish stores and that typeName, typeImageName and
// genderGroup take.
const PropertyType kTypes[LMRPropertyTestViewController::kTypeCount] = {
    {"萌王", "mengwang-icon"}, {"热血", "rexue-icon"}, {"宅男", "zainan-icon"},
    {"公主", "gongzhu-icon"},  {"乙女", "yinv-icon"},  {"腐女", "funv-icon"},
};

const QString kNextTitle = QStringLiteral("下一题>");
const QString kFinishTitle = QStringLiteral("完成");

// Questions whose answers come without pictures.
bool hasPictures(int number) {
    // Question numbers are 1-based. This must agree with the empty rows of m_testIconArray, or a
    // question would show blank icons.
    return number != 2 && number != 4 && number != 5 && number != 8;
}

// Answer rows under the question.
constexpr int kAnswerTop = 40, kAnswerRow = 80, kIconSize = 60, kIconCorner = 12;

} // namespace

LMRPropertyTestViewController::LMRPropertyTestViewController(QObject* parent)
    : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

QString LMRPropertyTestViewController::typeName(int index) {
    return index >= 0 && index < kTypeCount ? QString::fromUtf8(kTypes[index].name) : QString();
}

QString LMRPropertyTestViewController::typeImageName(int index) {
    return index >= 0 && index < kTypeCount ? QString::fromLatin1(kTypes[index].image) : QString();
}

int LMRPropertyTestViewController::genderGroup(int index) {
    // Any index below 3, even -1, gives group 1. For example, index 4 gives 2.
    return index >= 3 ? 2 : 1;
}

int LMRPropertyTestViewController::storedResult() {
    const QVariant stored = CacheManager::valueForKey(LMRConstant::KeyPropertyGender);
    // A missing or null value means the test was never finished.
    if (!stored.isValid() || stored.isNull()) return -1;
    const int index = int(coerce::toInt(stored));
    // A cached number outside 0 to 5 is treated as no result, so it never indexes kTypes.
    return index >= 0 && index < kTypeCount ? index : -1;
}

int LMRPropertyTestViewController::storedGenderGroup() {
    const int stored = storedResult();
    // With no result the group is 1, the same as for types 0 to 2.
    return stored < 0 ? 1 : genderGroup(stored);
}

platform::Button* LMRPropertyTestViewController::answerBtn(int tag) const {
    // Tags 1 to 4 map to slots 0 to 3; any other tag gives null.
    return tag >= 1 && tag <= 4 ? m_answerBtns[tag - 1].data() : nullptr;
}

platform::ImageView* LMRPropertyTestViewController::answerIcon(int tag) const {
    return tag >= 1 && tag <= 4 ? m_answerIcons[tag - 1].data() : nullptr;
}

void LMRPropertyTestViewController::viewDidLoad() {
    setTitle(QStringLiteral("测试"));
    if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
    buildViews();
    // On a 480-high screen the question moves up from 60 to 40.
    if (platform::Screen::height() == 480) m_testQuestionLabelTopSpace = 40;

    // Each row is the question at index 0 followed by its four answers at 1 to 4, as showQuestion
    // and retestBtnClick read them.
    m_testArray = {
        {"以下你最喜欢的动画角色是？", "夏娜", "远坂凛", "金木研", "夏目贵志"},
        {"以下哪一句是你经常使用的台词？", "2333", "niconiconi", "poi", "yooo"},
        {"以下哪只是你最想要的宠物？", "比卡丘", "猫先生", "乔巴", "巴卫"},
        {"你最想拥有的超能力是？", "变身", "Gress", "主角光环", "召唤术"},
        {"你觉得你的力量来源是？", "查克拉", "洋葱", "糖果", "米饭"},
        {"以下哪个是你最喜欢的一对？", "大雄与多啦A梦", "鲁鲁修与朱雀", "桐人与亚丝娜", "小狼与小樱"},
        {"的十月新番你最喜欢的一部是？", "请问您今天要来点兔子吗？第二季", "野良神", "K第二季", "一拳超人"},
        {"以下哪句话你觉得三观最正？", "FFF团万岁", "雅蠛蝶", "萌即正义", "攻比受更有福"},
    };
    // Rows 2, 4, 5 and 8 are empty, matching hasPictures. value(i) on an empty row yields an empty
    // name.
    m_testIconArray = {
        {"xiana.jpg", "yuanbanlin.jpg", "jinmuyan.jpg", "xiamuguizhi.jpg"},
        {},
        {"bikaqiu.jpg", "maoxiansheng.jpg", "qiaoba.jpg", "bawei.jpg"},
        {},
        {},
        {"daxiongyuduolaAmeng.jpg", "luluxiuyuzhuque.jpg", "tongrenyuyasina.jpg", "xiaolangyuxiaoying.jpg"},
        {"qingwenninjintianyaolaidiantuzima.jpg", "yeliangshen.jpg", "Kdierji.jpg", "yiquanchaoren.jpg"},
        {},
    };
    using Row = std::array<int, kTypeCount>;
    // Read as [answer - 1][question - 1]. For example, answer 2 to question 1 adds {4, 3, 5, 2, 1,
    // 0}, the largest share to type 2.
    m_scoreArray = {
        // answer 1, questions 1 to 8
        {Row{5, 3, 2, 4, 1, 0}, Row{1, 2, 4, 5, 0, 3}, Row{1, 5, 4, 2, 3, 0}, Row{2, 4, 5, 1, 3, 0},
         Row{1, 5, 4, 2, 3, 0}, Row{0, 2, 1, 3, 4, 5}, Row{4, 2, 5, 2, 1, 0}, Row{2, 4, 5, 1, 3, 0}},
        // answer 2
        {Row{4, 3, 5, 2, 1, 0}, Row{4, 3, 5, 1, 2, 0}, Row{0, 2, 1, 3, 5, 4}, Row{1, 5, 3, 0, 4, 2},
         Row{5, 2, 4, 0, 2, 1}, Row{0, 2, 1, 3, 5, 4}, Row{0, 2, 1, 3, 5, 4}, Row{3, 1, 5, 4, 0, 2}},
        // answer 3
        {Row{0, 2, 1, 3, 4, 5}, Row{5, 2, 4, 0, 2, 1}, Row{0, 2, 1, 5, 4, 3}, Row{1, 4, 3, 5, 0, 2},
         Row{0, 2, 3, 5, 1, 4}, Row{4, 5, 3, 1, 2, 0}, Row{0, 2, 1, 3, 4, 5}, Row{5, 2, 4, 0, 1, 3}},
        // answer 4
        {Row{0, 1, 2, 3, 5, 4}, Row{0, 2, 1, 3, 4, 5}, Row{0, 1, 2, 3, 5, 4}, Row{5, 3, 2, 0, 1, 4},
         Row{1, 4, 4, 0, 5, 3}, Row{0, 2, 1, 5, 4, 3}, Row{2, 5, 4, 0, 3, 1}, Row{0, 2, 1, 3, 4, 5}},
    };

    // The tables must already be filled, because showQuestion reads them and lays out the views.
    showQuestion(1);
    m_testNumber = 1;
    m_overTestView->hide();
    m_scores.fill(0);
    m_testCountLabel->setText(QStringLiteral("第%1题，共8题").arg(m_testNumber));
    layoutViews();
}

void LMRPropertyTestViewController::buildViews() {
    QWidget* root = view();
    m_testView = new platform::View(root);
    m_testView->setBackgroundColor(Qt::white);
    m_testQuestionLabel = new platform::Label(m_testView);
    m_testQuestionLabel->setNumberOfLines(0);
    m_testQuestionLabel->setTextColor(palette::TextDark);
    m_testQuestionLabel->setFont(palette::boldSystemFont(palette::TextSize::Title));
    for (int i = 0; i < 4; ++i) {
        auto* icon = new platform::ImageView(m_testView);
        icon->setContentMode(platform::ImageView::ContentMode::AspectFill);
        icon->setBackgroundColor(palette::Placeholder);
        m_answerIcons[i] = icon;
        auto* button = new platform::Button(m_testView);
        button->setFont(palette::systemFont(palette::TextSize::Subhead));
        // answerBtnClick reads this tag back to know which answer was picked.
        button->setProperty("tag", i + 1);
        connect(button, &platform::Button::clicked, this, [this, button] { answerBtnClick(button); });
        m_answerBtns[i] = button;
    }
    m_testCountLabel = new platform::Label(m_testView);
    m_testCountLabel->setTextColor(palette::Muted);
    m_testCountLabel->setAlignment(Qt::AlignCenter);
    m_nextBtn = new platform::Button(m_testView);
    m_nextBtn->setTitle(kNextTitle);
    m_nextBtn->setTitleColor(palette::Theme);
    m_nextBtn->setFont(palette::systemFont(palette::TextSize::Headline));
    // Invisible until an answer is picked; answerBtnClick fades it in and nextBtnClick hides it
    // again.
    platform::setAlpha(m_nextBtn, 0);
    connect(m_nextBtn, &platform::Button::clicked, this, [this] { nextBtnClick(); });

    m_overTestView = new platform::View(root);
    m_overTestView->setBackgroundColor(Qt::white);
    m_testResultImageView = new platform::ImageView(m_overTestView);
    m_testResultImageView->setContentMode(platform::ImageView::ContentMode::AspectFit);
    m_retestBtn = new platform::Button(m_overTestView);
    m_retestBtn->setTitle(QStringLiteral("重新测试"));
    m_retestBtn->setTitleColor(Qt::white);
    m_retestBtn->setBackgroundColor(palette::Theme);
    connect(m_retestBtn, &platform::Button::clicked, this, [this] { retestBtnClick(); });
}

void LMRPropertyTestViewController::viewDidLayoutSubviews() {
    layoutViews();
}

void LMRPropertyTestViewController::layoutViews() {
    // Layout can be asked for before buildViews has run; until then there is nothing to place.
    if (!m_testView) return;
    const QRect bounds = view()->rect();
    const int width = bounds.width();
    m_testView->setGeometry(bounds);
    m_overTestView->setGeometry(bounds);

    m_testQuestionLabel->setGeometry(20, m_testQuestionLabelTopSpace, width - 40, 50);
    // Reads the hidden state that showQuestion set, so showQuestion must run before this for the
    // current question.
    const bool pictures = m_answerIcons[0] && !m_answerIcons[0]->isHidden();
    // QRect::bottom() is inclusive, hence the + 1.
    const int top = m_testQuestionLabel->geometry().bottom() + 1 + kAnswerTop;
    for (int i = 0; i < 4; ++i) {
        const int y = top + i * kAnswerRow;
        m_answerIcons[i]->setGeometry(m_answerIcon1LeadingSpace, y, kIconSize, kIconSize);
        QPainterPath corner;
        corner.addRoundedRect(QRectF(0, 0, kIconSize, kIconSize), kIconCorner, kIconCorner);
        // The mask is in the icon's own coordinates and rounds its corners to 12.
        m_answerIcons[i]->setMask(QRegion(corner.toFillPolygon().toPolygon()));
        // With pictures the buttons start at 30 + 60 + 15 = 105; without them, at 0 + 20 = 20.
        const int x = m_answerIcon1LeadingSpace + (pictures ? kIconSize + 15 : 20);
        m_answerBtns[i]->setGeometry(x, y, width - x - 20, kIconSize);
    }
    m_testCountLabel->setGeometry(0, bounds.height() - 110, width, 20);
    m_nextBtn->setGeometry((width - 140) / 2, bounds.height() - 80, 140, 40);

    m_testResultImageView->setGeometry((width - 220) / 2, 60, 220, 220);
    m_retestBtn->setGeometry((width - 160) / 2, 320, 160, 40);
}

void LMRPropertyTestViewController::showAnswerIcons(int number) {
    const QStringList names = m_testIconArray.value(number - 1);
    for (int i = 0; i < 4; ++i) {
        m_answerIcons[i]->setImage(platform::Images::named(names.value(i)));
        m_answerIcons[i]->show();
    }
    // Restores the icon column's left edge, which question types without pictures set to 0.
    m_answerIcon1LeadingSpace = 30;
}

void LMRPropertyTestViewController::showQuestion(int number) {
    const QStringList texts = m_testArray.value(number - 1);
    m_testQuestionLabel->setText(texts.value(0));
    for (int i = 0; i < 4; ++i) {
        m_answerBtns[i]->setTitle(texts.value(i + 1));
        m_answerBtns[i]->setTitleColor(palette::Answer);
    }
    if (hasPictures(number)) {
        showAnswerIcons(number);
    } else {
        for (auto& icon : m_answerIcons)
            icon->hide();
        // With no icons, the answer buttons move left to x 20.
        m_answerIcon1LeadingSpace = 0;
    }
    layoutViews();
}

void LMRPropertyTestViewController::answerBtnClick(platform::Button* sender) {
    if (!sender || !isViewLoaded()) return;
    for (auto& button : m_answerBtns)
        button->setTitleColor(palette::Answer);
    // Only the chosen answer stays highlighted; tapping another answer moves the highlight and
    // replaces the tag.
    sender->setTitleColor(palette::Theme);
    // The guarded pointer lets the delayed fade skip a button that has since been deleted.
    QPointer<platform::Button> next = m_nextBtn;
    platform::ViewAnimation::animate(300, [next] {
        if (next) platform::setAlpha(next, 1);
    });
    // On the last question the next button reads as finish; retestBtnClick sets it back.
    if (m_testNumber == kQuestionCount) m_nextBtn->setTitle(kFinishTitle);
    m_answerBtnTag = sender->property("tag").toInt();
}

void LMRPropertyTestViewController::nextBtnClick() {
    // The button is hidden until an answer of the question shown is chosen;
    // without one there is nothing to add.
    if (!isViewLoaded() || m_answerBtnTag < 1 || m_answerBtnTag > 4) return;
    const auto& row = m_scoreArray[m_answerBtnTag - 1][m_testNumber - 1];
    for (int t = 0; t < kTypeCount; ++t)
        m_scores[t] += row[t];
    // Cleared so that a second tap on next, without a new answer, adds nothing.
    m_answerBtnTag = 0;
    // Stops a fade-in that is still running, so the alpha of 0 holds.
    platform::ViewAnimation::removeAnimations(m_nextBtn);
    platform::setAlpha(m_nextBtn, 0);
    ++m_testNumber;
    if (m_testNumber > kQuestionCount)
        finish();
    else
        showQuestion(m_testNumber);
    // After finish m_testNumber is 1 again, so the label already counts from question 1 for a
    // retest.
    m_testCountLabel->setText(QStringLiteral("第%1题，共8题").arg(m_testNumber));
}

void LMRPropertyTestViewController::finish() {
    m_testView->hide();
    m_overTestView->show();
    m_testNumber = 1;

    int result = 0;
    // Strict > keeps the lower index on a tie. For example, scores {10, 12, 12, 3, 0, 1} give type
    // 1.
    for (int t = 1; t < kTypeCount; ++t)
        if (m_scores[t] > m_scores[result]) result = t;

    // The changed flag is set only when the group moves. A first result of 3 to 5 sets it, because
    // no result counts as group 1.
    if (storedGenderGroup() != genderGroup(result))
        CacheManager::saveValue(1, LMRConstant::KeyPhotoListGenderChanged);
    CacheManager::saveValue(result, LMRConstant::KeyPropertyGender);

    m_testResultImageView->setImage(platform::Images::named(typeImageName(result)));
}

void LMRPropertyTestViewController::retestBtnClick() {
    if (!isViewLoaded()) return;
    // Shows question 1 without showQuestion; m_testNumber is already 1, set by finish.
    const QStringList texts = m_testArray.value(0);
    for (int i = 0; i < 4; ++i) {
        m_answerBtns[i]->setTitle(texts.value(i + 1));
        m_answerBtns[i]->setTitleColor(palette::Answer);
    }
    // Question 1 has pictures, so its icons are shown and the column is set back to 30.
    showAnswerIcons(1);
    platform::ViewAnimation::removeAnimations(m_nextBtn);
    platform::setAlpha(m_nextBtn, 0);
    m_nextBtn->setTitle(kNextTitle);
    m_testView->show();
    m_overTestView->hide();
    m_testQuestionLabel->setText(texts.value(0));
    m_scores.fill(0);
    m_answerBtnTag = 0;
    layoutViews();
}
