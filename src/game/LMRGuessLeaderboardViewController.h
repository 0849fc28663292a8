/*
 * Declares the ranking screen's pieces: a cell for one row, a flow layout that fixes the row size,
 * a collection view that is its own data source and delegate over shared row models, and the
 * controller that owns the list and the visitor's own panel. The cell keeps raw widget pointers
 * owned by its content view, while the controller holds QPointers.
 */
#pragma once

#include <QMarginsF>

#include "GameRecords.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "shell/ListHost.h"

#include <QPointer>

class LMRGuessLeaderboardCollectionViewCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    explicit LMRGuessLeaderboardCollectionViewCell(QWidget* parent = nullptr);
    // Accepts a null model, which it stores without touching the labels.
    void setLeaderboardModel(const game::LMRGuessLeaderboardModelPtr& model);
    game::LMRGuessLeaderboardModelPtr leaderboardModel() const { return m_model; }

    platform::Label* rankingLabel() const { return m_rankingLabel; }
    platform::ImageView* avatarImage() const { return m_avatarImage; }
    platform::Label* nameLabel() const { return m_nameLabel; }
    platform::Label* guessPassLabel() const { return m_guessPassLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    game::LMRGuessLeaderboardModelPtr m_model;
    // Owned through Qt parenting by the cell's content view.
    platform::Label* m_rankingLabel;
    platform::ImageView* m_avatarImage;
    platform::Label* m_nameLabel;
    platform::Label* m_guessPassLabel;
};

class LMRGuessLeaderboardCollectionViewFlowLayout : public platform::CollectionViewFlowLayout {
public:
    // Sets the fixed row size and the gap between rows.
    LMRGuessLeaderboardCollectionViewFlowLayout();
};

class LMRGuessLeaderboardCollectionView : public platform::CollectionView,
                                          public platform::CollectionViewDataSource,
                                          public platform::CollectionViewDelegate {
    Q_OBJECT
public:
    // Shared by registerCell and dequeueReusableCell; both must use the same text.
    static constexpr char kCellIdentifier[] = "LMRGuessLeaderboardCVCell";
    // Margins of 10 above and below the rows; the controller adds its panel height to the top.
    static inline const QMarginsF kInset{0, 10, 0, 10};
    using platform::CollectionView::cellForItemAtIndexPath;
    using platform::ListViewBase::numberOfItemsInSection;

    explicit LMRGuessLeaderboardCollectionView(QWidget* parent = nullptr);
    // Replaces the rows and reloads.
    void loadLeaderboard(const QList<game::LMRGuessLeaderboardModelPtr>& leaderboard);
    // Returns the list by value.
    QList<game::LMRGuessLeaderboardModelPtr> leaderboardData() const { return m_leaderboardData; }

protected:
    int numberOfItemsInSection(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;

private:
    // Rows for the single section, in the order they were passed in.
    QList<game::LMRGuessLeaderboardModelPtr> m_leaderboardData;
};

// "猜图排行榜": the guess game's ranking and the signed-in user's own place.
// A load that fails says so, and a pull on the ranking then asks again.
class LMRGuessLeaderboardViewController : public platform::ViewController {
    Q_OBJECT
public:
    // Height of the visitor's own panel, also added to the list's top inset.
    static constexpr int kPanelHeight = 60;

    explicit LMRGuessLeaderboardViewController(QObject* parent = nullptr);
    // Fills the panel's labels and fades the panel in.
    void showMyRankingView(const game::LMRGuessLeaderboardModel& mine);

    platform::View* myRankingView() const { return m_myRankingView; }
    platform::Label* rankingLabel() const { return m_rankingLabel; }
    platform::ImageView* avatarImage() const { return m_avatarImage; }
    platform::Label* nameLabel() const { return m_nameLabel; }
    platform::Label* guessPassLabel() const { return m_guessPassLabel; }
    LMRGuessLeaderboardCollectionView* collectionView() const { return m_collectionView; }

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void layoutViews();
    void loadLeaderboard();

    QPointer<platform::View> m_myRankingView;
    QPointer<platform::Label> m_rankingLabel;
    QPointer<platform::ImageView> m_avatarImage;
    QPointer<platform::Label> m_nameLabel;
    QPointer<platform::Label> m_guessPassLabel;
    QPointer<LMRGuessLeaderboardCollectionView> m_collectionView;
    // Shows loading and failure over the list, and gives it the pull that retries.
    shell::LoadFailureNotice m_failure;
};
