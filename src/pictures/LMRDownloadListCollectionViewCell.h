#pragma once

#include "LMRDownloadListModel.h"
#include "platform/ui/CollectionView.h"

class LMRDownloadListCollectionViewCell;
class QLabel;

namespace platform {
class Button;
class ImageView;
class View;
struct Notification;
} // namespace platform

class LMRDownloadListCollectionViewCellDelegate {
public:
    virtual ~LMRDownloadListCollectionViewCellDelegate() = default;
    virtual void tapDeletePicture(LMRDownloadListCollectionViewCell* cell) = 0;
};

// The card of one downloaded album: its cover from disk, the progress while
// it downloads, continue and delete while it is interrupted. It follows the
// download notifications of its own record only.
class LMRDownloadListCollectionViewCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    static constexpr const char* ReuseIdentifier = "downloadListCVCell";

    explicit LMRDownloadListCollectionViewCell(QWidget* parent = nullptr);

    LMRDownloadListModelPtr model() const { return m_model.lock(); }
    void setModel(const LMRDownloadListModelPtr& model);
    LMRDownloadListCollectionViewCellDelegate* delegate() const { return m_delegate; }
    void setDelegate(LMRDownloadListCollectionViewCellDelegate* delegate) { m_delegate = delegate; }

    void handleDownloadStatus();
    void handleDownloadProgress(const platform::Notification& notification);
    void handleDownloadDone(const platform::Notification& notification);
    void continueDownload();
    void deletePictures();

    // "12.5 %" for 0.125.
    static QString progressText(double progress);
    // `reason` as the card shows it in `width`: what failed on one line, why
    // on the next (the text after the first "："), each elided to the width.
    static QString fittedReason(const QString& reason, const QFont& font, int width);

    platform::View* bgView() const { return m_bgView; }
    platform::View* shadowView() const { return m_shadowView; }
    platform::ImageView* frontCover() const { return m_frontCover; }
    platform::View* downloadView() const { return m_downloadView; }
    platform::View* downloadViewShadow() const { return m_downloadViewShadow; }
    QLabel* downloadProgressLabel() const { return m_downloadProgressLabel; }
    platform::View* optionView() const { return m_optionView; }
    // Over the buttons of an interrupted album: why its download stopped.
    QLabel* stopReasonLabel() const { return m_stopReasonLabel; }
    // Under the progress of a download resumed by "继续".
    QLabel* resumedLabel() const { return m_resumedLabel; }
    platform::Button* continueButton() const { return m_continueButton; }
    platform::Button* deleteButton() const { return m_deleteButton; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void stopObserving();
    void showStopReason();
    void setResumed(bool resumed);
    QWidget* tipParent() const;

    std::weak_ptr<LMRDownloadListModel> m_model;
    LMRDownloadListCollectionViewCellDelegate* m_delegate = nullptr;
    platform::View* m_shadowView;
    platform::View* m_bgView;
    platform::ImageView* m_frontCover;
    platform::View* m_downloadViewShadow;
    platform::View* m_downloadView;
    QLabel* m_downloadProgressLabel;
    QLabel* m_resumedLabel;
    platform::View* m_optionView;
    QLabel* m_stopReasonLabel;
    platform::Button* m_continueButton;
    platform::Button* m_deleteButton;
    // "继续" was tapped and the download it resumed has not ended yet.
    bool m_resumed = false;
};
