#pragma once

#include "LMRMessageListModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <QPointer>

// A row of a message list: the other user's avatar (with the painter badge),
// name and the time, a text, and the thumbnail of the work on the right.
class LMRMessageCellBase : public platform::TableViewCell {
    Q_OBJECT
public:
    static constexpr int kAvatarSide = 42;
    static constexpr int kTextLeft = 62;
    static constexpr int kTextTop = 50;
    static constexpr int kThumbnailSide = 60;

    explicit LMRMessageCellBase(QWidget* parent = nullptr);

    LMRMessageListModelPtr model() const { return m_model; }
    void setModel(const LMRMessageListModelPtr& model);

    platform::ImageView* avatarImage() const { return m_avatarImage; }
    platform::ImageView* avatarVIcon() const { return m_avatarVIcon; }
    platform::Label* nickNameLabel() const { return m_nickNameLabel; }
    platform::Label* contentLabel() const { return m_contentLabel; }
    platform::Label* timeLabel() const { return m_timeLabel; }
    platform::ImageView* paintImageView() const { return m_paintImageView; }

    void prepareForReuse() override;

protected:
    // The text of the row for `model`.
    virtual QString textOf(const LMRMessageListModel& model) const = 0;
    void resizeEvent(QResizeEvent* event) override;
    virtual void layoutSubviews();

private:
    LMRMessageListModelPtr m_model;
    QPointer<platform::ImageView> m_avatarImage;
    QPointer<platform::ImageView> m_avatarVIcon;
    QPointer<platform::Label> m_nickNameLabel;
    QPointer<platform::Label> m_contentLabel;
    QPointer<platform::Label> m_timeLabel;
    QPointer<platform::ImageView> m_paintImageView;
};

// A comment left on one of the user's works: the comment's text, wrapped.
class LMRMessageCommentTableViewCell : public LMRMessageCellBase {
    Q_OBJECT
public:
    static const QString Identifier;
    explicit LMRMessageCommentTableViewCell(QWidget* parent = nullptr);

protected:
    QString textOf(const LMRMessageListModel& model) const override;
};

// A like on one of the user's works: a fixed text by the kind of work.
class LMRMessageLikedTableViewCell : public LMRMessageCellBase {
    Q_OBJECT
public:
    static const QString Identifier;
    static constexpr qreal kRowHeight = 85;
    explicit LMRMessageLikedTableViewCell(QWidget* parent = nullptr);

    platform::ImageView* likedImageView() const { return m_likedImageView; }
    static QString likedText(qint64 type);

protected:
    QString textOf(const LMRMessageListModel& model) const override;
    void layoutSubviews() override;

private:
    QPointer<platform::ImageView> m_likedImageView;
};
