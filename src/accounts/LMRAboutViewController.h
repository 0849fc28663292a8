/*
 * Declares the about screen. Its widgets are held in QPointers, so each accessor returns null
 * before viewDidLoad has built the widget and after the widget is destroyed.
 */
#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

// "关于我们": what the application is, in a scroll view.
class LMRAboutViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMRAboutViewController(QObject* parent = nullptr);
    platform::ScrollView* contentScrollView() const { return m_contentScrollView; }
    platform::Label* label() const { return m_label; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    QPointer<platform::ScrollView> m_contentScrollView;
    QPointer<platform::Label> m_titleLabel;
    QPointer<platform::Label> m_label;
    QPointer<platform::View> m_view;
};
