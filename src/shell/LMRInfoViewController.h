#pragma once

#include "platform/ui/ViewController.h"

#include <QList>

class LMRBackgroundView;
namespace platform {
class Label;
}

// The statement on the rights to the content the application shows, pushed
// with the tab bar hidden.
class LMRInfoViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMRInfoViewController(QObject* parent = nullptr);

    LMRBackgroundView* backgroundView() const { return m_backgroundView; }
    // The statement's paragraphs, in reading order.
    QList<platform::Label*> paragraphs() const { return m_paragraphs; }

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    LMRBackgroundView* m_backgroundView = nullptr;
    QList<platform::Label*> m_paragraphs;
};
