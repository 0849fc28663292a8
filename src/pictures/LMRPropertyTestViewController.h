#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QStringList>
#include <array>

// The personality test "测试": eight questions of four answers; every answer
// adds a score to each of six types, and the type with the highest total is
// stored under KeyPropertyGender as its index 0 to 5.
class LMRPropertyTestViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr int kQuestionCount = 8;
    static constexpr int kTypeCount = 6;

    explicit LMRPropertyTestViewController(QObject* parent = nullptr);

    // The type's name (萌王 … 腐女) and result picture; empty for an index out of range.
    static QString typeName(int index);
    static QString typeImageName(int index);
    // Types 0 to 2 are group 1, types 3 to 5 group 2.
    static int genderGroup(int index);
    // The stored result, or -1 when the test has never been taken.
    static int storedResult();
    // The group of the stored result; group 1 while no test was taken. The
    // recommended albums are asked for with it as `gender`.
    static int storedGenderGroup();

    void answerBtnClick(platform::Button* sender);
    void nextBtnClick();
    void retestBtnClick();

    int testNumber() const { return m_testNumber; }
    int answerBtnTag() const { return m_answerBtnTag; }
    int aScore() const { return m_scores[0]; }
    int bScore() const { return m_scores[1]; }
    int cScore() const { return m_scores[2]; }
    int dScore() const { return m_scores[3]; }
    int eScore() const { return m_scores[4]; }
    int fScore() const { return m_scores[5]; }

    platform::View* testView() const { return m_testView; }
    platform::View* overTestView() const { return m_overTestView; }
    platform::Label* testQuestionLabel() const { return m_testQuestionLabel; }
    int testQuestionLabelTopSpace() const { return m_testQuestionLabelTopSpace; }
    // Tags 1 to 4.
    platform::Button* answerBtn(int tag) const;
    platform::ImageView* answerIcon(int tag) const;
    int answerIcon1LeadingSpace() const { return m_answerIcon1LeadingSpace; }
    platform::Button* nextBtn() const { return m_nextBtn; }
    platform::Button* retestBtn() const { return m_retestBtn; }
    platform::ImageView* testResultImageView() const { return m_testResultImageView; }
    platform::Label* testCountLabel() const { return m_testCountLabel; }

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void buildViews();
    void layoutViews();
    void showQuestion(int number);
    void showAnswerIcons(int number);
    void finish();

    int m_testNumber = 1;
    int m_answerBtnTag = 0; // 0 until an answer of the question shown is chosen
    std::array<int, kTypeCount> m_scores{};
    QList<QStringList> m_testArray;
    QList<QStringList> m_testIconArray;
    // [answer - 1][question - 1] → the six scores
    QList<QList<std::array<int, kTypeCount>>> m_scoreArray;

    QPointer<platform::View> m_testView, m_overTestView;
    QPointer<platform::Label> m_testQuestionLabel, m_testCountLabel;
    std::array<QPointer<platform::Button>, 4> m_answerBtns;
    std::array<QPointer<platform::ImageView>, 4> m_answerIcons;
    QPointer<platform::Button> m_nextBtn, m_retestBtn;
    QPointer<platform::ImageView> m_testResultImageView;
    int m_testQuestionLabelTopSpace = 60;
    int m_answerIcon1LeadingSpace = 30;
};
