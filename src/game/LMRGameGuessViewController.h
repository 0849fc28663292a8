#pragma once

#include "core/Ids.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "shell/ListHost.h"

#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <memory>

class LMRGameGuessTableView;
class LMRWindowLoadingView;

// The quiz "猜谜" of a type-2 activity: the questions of a question set, each
// answered by typing; "提交答案" sends every answer at once.
class LMRGameGuessViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMRGameGuessViewController(QObject* parent = nullptr);
    ~LMRGameGuessViewController() override;
    // Registered by name: `aid` (the activity) and `Id` (the question set).
    static platform::ViewController* makeFromArgs(const QVariantMap& args);

    const core::ActivityId& aid() const { return m_aid; }
    void setAid(const core::ActivityId& aid) { m_aid = aid; }
    qint64 Id() const { return m_id; }
    void setId(qint64 id) { m_id = id; }

    LMRGameGuessTableView* gameGuessTableView() const { return m_table; }
    // "提交答案", made and managed by the list.
    platform::BarButtonItem* rightItem() const { return m_rightItem; }
    void setRightItem(platform::BarButtonItem* item) { m_rightItem = item; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void keyboardWillShowHide(const QVariantMap& userInfo);

    core::ActivityId m_aid;
    qint64 m_id = 0;
    QPointer<LMRGameGuessTableView> m_table;
    QPointer<platform::BarButtonItem> m_rightItem;
};

class LMRGameGuessQuestionTableViewCell : public platform::TableViewCell {
    Q_OBJECT
public:
    explicit LMRGameGuessQuestionTableViewCell(QWidget* parent = nullptr);
    platform::Label* questionLabel() const { return m_questionLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    platform::Label* m_questionLabel;
};

class LMRGameGuessAnswerTableViewCell : public platform::TableViewCell {
    Q_OBJECT
public:
    explicit LMRGameGuessAnswerTableViewCell(QWidget* parent = nullptr);
    // Its tag (the property "tag") is the question's index.
    platform::TextField* textField() const { return m_textField; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    platform::TextField* m_textField;
};

// The quiz's list: a question row and an answer row per question. It loads
// the questions, keeps the typed answers (one per question, in order) and
// sends them through the protected write.
class LMRGameGuessTableView : public platform::TableView {
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 42;

    // Made by the quiz screen inside its view: the send item goes on that
    // screen, which names the answers' question set and activity.
    LMRGameGuessTableView(LMRGameGuessViewController* quiz, QWidget* parent);
    ~LMRGameGuessTableView() override;

    void loadPage(qint64 questionSetId);
    void rightItemTap();

    QStringList questionArray() const { return m_questionArray; }
    QStringList answerArray() const { return m_answerArray; }
    platform::BarButtonItem* rightItem() const { return m_rightItem; }

private:
    class Source;
    friend class Source;
    platform::TableViewCell* cellForRow(int row);
    void changeTextField(QObject* field);

    QPointer<LMRGameGuessViewController> m_quiz;
    std::unique_ptr<Source> m_source;
    QStringList m_questionArray;
    QStringList m_answerArray;
    QPointer<platform::BarButtonItem> m_rightItem;
    QPointer<LMRWindowLoadingView> m_loading;
    qint64 m_questionSetId = 0;
    bool m_loadingQuestions = false;
    shell::LoadFailureNotice m_failure;
};
