#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

// The share card posted to the messaging timeline: the picture 800 pt wide,
// and under it a band with the author's round avatar, nickname and text.
class LMRSharedMaskView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 800;
    static constexpr int kContentWidth = 476;
    static constexpr int kContentFontSize = 24;
    // The band's height as laid out, before the text's height is added.
    static constexpr int kLaidOutBandHeight = 190;

    static LMRSharedMaskView* instanceLMRSharedMaskView();

    platform::ImageView* sharedImage() const { return m_sharedImage; }
    platform::ImageView* avatarImage() const { return m_avatarImage; }
    platform::Label* nickNameLabel() const { return m_nickNameLabel; }
    platform::Label* contentLabel() const { return m_contentLabel; }
    int sharedImageBottomConstraint() const { return m_bandHeight; }
    void setSharedImageBottomConstraint(int height);

    // The height the text needs, wrapped at kContentWidth in the system font.
    static int contentHeight(const QString& text);
    // Fills the card for the picture and texts and sizes it: 800 wide, the
    // picture at its aspect ratio, the band grown by the text.
    void fill(const QImage& picture, const QString& nickname, const QString& content);
    void setAvatar(const QImage& avatar);
    // The card drawn into a bitmap of its size at scale 1, not opaque.
    QImage render();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    explicit LMRSharedMaskView(QWidget* parent = nullptr);
    void layout();

    QPointer<platform::ImageView> m_sharedImage, m_avatarImage;
    QPointer<platform::Label> m_nickNameLabel, m_contentLabel;
    int m_bandHeight = kLaidOutBandHeight;
};
