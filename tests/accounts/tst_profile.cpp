/*
 * Tests the user preferences screen against a fake API: the rows it shows, what its update item
 * sends to /api/updateUserInfo, and when the session record and stored record change. It also
 * covers the avatar flow through the fake photo picker, the /user/atk token and /api/updateAvatar.
 * Each test first calls open(), which signs in, seeds the current user and pushes the screen. It
 * then works through list(), cell() and field(), which reach table rows by section. save() starts
 * an update and waits for its answer; checkSent() compares the last request's keys and values. The
 * screen is held weakly, so tests can assert it was destroyed after leaving.
 */
#include "AccountsTestKit.h"
#include "support/Patience.h"

#include "accounts/LMRListPicker.h"
#include "accounts/LMRUserPreferencesViewController.h"
#include "core/Session.h"
#include "platform/base/Images.h"
#include "shell/LMRWindowLoadingView.h"
#include "shell/Palette.h"
#include "support/Pictures.h"
#include "support/TestRegistry.h"

using accounts::storedUser;
using testsupport::FakePhotoPicker;
using testsupport::FakeReply;

namespace {
const QString kSave = QStringLiteral("/api/updateUserInfo");
const QString kAvatar = QStringLiteral("/api/updateAvatar");
// A successful token answer, shared by every avatar test that expects the upload to go ahead.
const QByteArray kToken = R"({"code":1,"atk":"tok-7"})";

} // namespace

class ProfileTest : public QObject {
    Q_OBJECT
    std::unique_ptr<accounts::World> w;
    // Becomes null once the screen is deleted, which is how tests see that it has really left the
    // stack.
    QPointer<LMRUserPreferencesViewController> screen;

    // Signed in as a painter with a nickname, a signature and a gender.
    void open(qint64 gender = 1) {
        kit::World::signIn("AK-ME", 10001);
        auto user = Session::currentUser();
        user->nickName = QStringLiteral("雾屿旅人");
        user->signature = QStringLiteral("画画的人");
        // Gender 1 is shown as "男" and starts the picker on row 0; tests pass 2 when the retried
        // save must send "2".
        user->gender = gender;
        screen = w->push<LMRUserPreferencesViewController>("LMRUserPreferencesViewController");
        // A failed QVERIFY here returns only from open(); the calling test carries on and fails
        // later on the null screen.
        QVERIFY(screen);
        // A fixed phone-sized view keeps row geometry and the saved screenshot independent of the
        // window's default size.
        screen->view()->resize(375, 667);
        // Lets the table lay out before any cell is queried.
        QCoreApplication::processEvents();
    }
    LMRUserPreferencesTableView* list() const { return screen->tableView(); }
    // Every section has a single row 0. qobject_cast yields null when that section holds a cell of
    // another type.
    template <class Cell> Cell* cell(int section) const {
        return qobject_cast<Cell*>(
            list()->platform::TableView::cellForRowAtIndexPath(platform::IndexPath::forRow(0, section)));
    }
    platform::TextField* field(int section) const {
        // No null check: only sections 1 and 2 hold field cells, so any other section dereferences
        // null.
        return cell<LMRUserPreferencesTableViewFieldCell>(section)->fieldTF();
    }
    QString genderShown() const {
        // Section 3 is the gender picker row; its info label shows the gender text.
        return cell<LMRUserPreferencesTableViewPickerCell>(3)->infoLabel()->text();
    }
    void save() {
        screen->updateInfo();
        // Waits for the first answered save on kSave; a test that saves twice waits for the second
        // answer itself.
        QVERIFY(w->api.waitForAnswered(1, kSave));
    }
    // The last save sent the whole profile: these three values and the usual keys.
    void checkSent(const QString& nickname, const QString& signature, const QString& gender) const {
        const auto sent = w->api.last(kSave);
        // Sorted so the comparison does not depend on the order the form fields were written.
        QStringList keys = sent.formKeys();
        keys.sort();
        // Exactly these eight keys: any extra or missing field fails, so a save always sends the
        // whole profile.
        QCOMPARE(keys, (QStringList{"ak", "channel", "dk", "gender", "nickname", "os", "signature", "v"}));
        QCOMPARE(sent.formValue("nickname"), nickname);
        QCOMPARE(sent.formValue("signature"), signature);
        // Gender travels as its number in text, e.g. "1" or "2", not as the label shown.
        QCOMPARE(sent.formValue("gender"), gender);
    }

private slots:
    void init() { w = std::make_unique<accounts::World>(); }
    void cleanup() { w.reset(); }

    void theRowsShowTheRecord() {
        open();
        QCOMPARE(screen->title(), QString("用户信息"));
        QVERIFY(screen->hidesBottomBarWhenPushed());
        QCOMPARE(screen->updateItem()->title(), QString("更新"));
        // The update item starts disabled and is enabled only once an edit begins.
        QVERIFY(!screen->updateItem()->isEnabled());
        QCOMPARE(list()->numberOfSectionsInTableView(list()), 6);
        // Row heights by index path: the avatar row is 70, field rows 44.
        QCOMPARE(list()->heightForRowAtIndexPath(list(), platform::IndexPath::forRow(0, 0)), qreal(70));
        QCOMPARE(list()->heightForRowAtIndexPath(list(), platform::IndexPath::forRow(0, 2)), qreal(44));
        auto* avatar = cell<LMRUserPreferencesTableViewAvatarCell>(0);
        QVERIFY(avatar);
        QCOMPARE(avatar->avatarImage()->cornerRadius(), 30.0);
        QCOMPARE(cell<LMRUserPreferencesTableViewFieldCell>(1)->fieldLabel()->text(), QString("用户名"));
        QCOMPARE(field(1)->text(), QString("雾屿旅人"));
        QCOMPARE(cell<LMRUserPreferencesTableViewFieldCell>(2)->fieldLabel()->text(), QString("签名"));
        QCOMPARE(field(2)->text(), QString("画画的人"));
        QCOMPARE(genderShown(), QString("男"));
        QCOMPARE(cell<LMRUserPreferencesTableViewIndicatorCell>(4)->fieldLabel()->text(),
                 QString("收件地址"));
        QCOMPARE(cell<LMRUserPreferencesTableViewIndicatorCell>(5)->fieldLabel()->text(),
                 QString("账号安全"));
        testsupport::saveScreenshot(w->window, "profile");
    }

    // Each caption and its value sit on one line, field or label alike.
    void captionsAndValuesShareALine() {
        open();
        for (int section : {1, 2}) {
            auto* row = cell<LMRUserPreferencesTableViewFieldCell>(section);
            // The caption and its value must each give a positive result from twiceInkCentre, and
            // the two may differ by at most 1.
            const int caption = testsupport::twiceInkCentre(row->fieldLabel(), row);
            const int value = testsupport::twiceInkCentre(row->fieldTF(), row);
            QVERIFY(caption > 0 && value > 0);
            QVERIFY2(qAbs(caption - value) <= 1, qPrintable(QString("%1 %2").arg(caption).arg(value)));
        }
        auto* gender = cell<LMRUserPreferencesTableViewPickerCell>(3);
        QVERIFY(qAbs(testsupport::twiceInkCentre(gender->fieldLabel(), gender) -
                     testsupport::twiceInkCentre(gender->infoLabel(), gender)) <= 1);
    }

    // What "更新" sends: the stored values unless edited; the record changes
    // only with the server's answer.
    void saveSendsTheEditsOverTheRecord_data() {
        // "-" leaves the nickname field untouched; an empty string clears it.
        QTest::addColumn<QString>("nickname"); // "-": untouched
        QTest::addColumn<QString>("signature");
        // Row index to select in the gender picker; -1 skips the picker entirely.
        QTest::addColumn<int>("pick"); // -1: no pick
        QTest::addColumn<QString>("sentNickname");
        QTest::addColumn<QString>("sentSignature");
        QTest::addColumn<QString>("sentGender");
        QTest::newRow("untouched") << "-"
                                   << "-" << -1 << "雾屿旅人"
                                   << "画画的人"
                                   << "1";
        // Clearing the nickname is sent as an empty value, not replaced by the stored one.
        QTest::newRow("cleared nickname") << ""
                                          << "-" << -1 << ""
                                          << "画画的人"
                                          << "1";
        // Picking row 1 shows "女" and sends gender "2", while the signature is replaced.
        QTest::newRow("new signature, 女") << "-"
                                           << "新签名" << 1 << "雾屿旅人"
                                           << "新签名"
                                           << "2";
    }
    void saveSendsTheEditsOverTheRecord() {
        QFETCH(QString, nickname);
        QFETCH(QString, signature);
        QFETCH(int, pick);
        QFETCH(QString, sentNickname);
        QFETCH(QString, sentSignature);
        QFETCH(QString, sentGender);
        // The server echoes the expected values back in info, so the record after the answer must
        // equal what was sent.
        w->api.on("POST", kSave,
                  FakeReply::json(
                      QJsonDocument(QJsonObject{{"code", 1},
                                                {"info", QJsonObject{{"nickname", sentNickname},
                                                                     {"signature", sentSignature},
                                                                     {"gender", sentGender.toInt()}}}})));
        open();
        w->window->activateWindow();
        // The window must be active before focus changes take effect on the fields.
        QVERIFY(QTest::qWaitForWindowActive(w->window, testsupport::kPatienceMs));
        if (nickname != "-") {
            field(1)->becomeFirstResponder();
            // Focusing the nickname field alone is enough to enable the update item.
            TRY_VERIFY(screen->updateItem()->isEnabled());
            field(1)->setText(nickname);
            // The nickname is left by resigning focus, unlike the signature below, which stays
            // focused while saving.
            field(1)->resignFirstResponder();
        }
        if (pick >= 0) {
            list()->showGenderPicker();
            // Opening the picker counts as beginning an edit and enables the update item at once.
            QVERIFY(screen->updateItem()->isEnabled());
            auto* picker = list()->genderPicker();
            QVERIFY(picker);
            // With gender 1 the picker starts on row 0.
            QCOMPARE(picker->pickerView()->selectedRow(), 0);
            picker->pickerView()->selectRow(pick);
            picker->done();
            QCOMPARE(genderShown(), QString("女"));
            // Picking changes the row's text only; the session record keeps gender 1 until the
            // server answers.
            QCOMPARE(Session::currentUser()->gender, 1);
        }
        // A signature still being edited is sent.
        if (signature != "-") {
            field(2)->becomeFirstResponder();
            TRY_VERIFY(field(2)->hasFocus());
            field(2)->setText(signature);
        }
        save();
        // The update item is disabled again after a save that got an answer.
        QVERIFY(!screen->updateItem()->isEnabled());
        checkSent(sentNickname, sentSignature, sentGender);
        // checkSent's checks return only from the helper, so the test stops here rather than
        // piling further failures on a wrong request.
        if (QTest::currentTestFailed()) return;

        TRY_COMPARE(w->alerts.count(), 1);
        QCOMPARE(w->alerts.last().message, QString("更新成功"));
        QCOMPARE(Session::currentUser()->nickName, sentNickname);
        QCOMPARE(storedUser()->signature, sentSignature);
        // The stored copy takes the answer's values, compared against the number the row sent.
        QCOMPARE(storedUser()->gender, sentGender.toInt());
        // The network activity indicator is off once the save has its answer.
        QVERIFY(!platform::StatusBar::shared().isNetworkActivityIndicatorVisible());
        QVERIFY(w->alerts.tap("确定"));
        // The manual scheduler times the close. After 90 ms the screen is still on top; after 20
        // more ms and a settle it has been destroyed.
        platform::Scheduler::instance().advance(90);
        QCOMPARE(w->nav->topViewController(), screen.data());
        platform::Scheduler::instance().advance(20);
        accounts::World::settle();
        QVERIFY(!screen);
    }

    // The record changes after the form was built (the start-up refresh,
    // late). Until the user begins an edit the rows follow it; from then on
    // they stay as the user leaves them. "更新" sends what the rows show:
    // never a value the record took behind an edit, nor a stale one the rows
    // no longer show.
    void aLateRefreshIsFollowedUntilAnEdit_data() {
        // "nothing", "signature", "gender" or "picker": the action taken before the late refresh
        // lands.
        QTest::addColumn<QString>("before");   // what the user did before the refresh landed
        QTest::addColumn<QString>("nickname"); // the rows after the refresh
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QString>("gender");
        QTest::addColumn<QString>("sentGender");
        // With no edit the rows take the refreshed nickname and gender; the signature is then
        // typed, so every row sends "我的签名".
        QTest::newRow("nothing: the rows follow") << "nothing"
                                                  << "新名字"
                                                  << "我的签名"
                                                  << "女"
                                                  << "2";
        // Once the signature is being edited the rows freeze: the nickname stays, and the gender
        // stays "男" though the record becomes 2.
        QTest::newRow("signature begun") << "signature"
                                         << "雾屿旅人"
                                         << "我的签名"
                                         << "男"
                                         << "1";
        QTest::newRow("gender picked") << "gender"
                                       << "雾屿旅人"
                                       << "我的签名"
                                       << "女"
                                       << "2";
        // Merely opening and dismissing the picker counts as an edit, so the rows stop following
        // and keep "男".
        QTest::newRow("gender picker opened, cancelled") << "picker"
                                                         << "雾屿旅人"
                                                         << "我的签名"
                                                         << "男"
                                                         << "1";
    }
    void aLateRefreshIsFollowedUntilAnEdit() {
        QFETCH(QString, before);
        QFETCH(QString, nickname);
        QFETCH(QString, signature);
        QFETCH(QString, gender);
        QFETCH(QString, sentGender);
        // A confirmation with an empty info object, so the record's values after saving are not
        // under test here.
        w->api.on("POST", kSave, FakeReply::json(QByteArray(R"({"code":1,"info":{}})")));
        open(1);
        w->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w->window, testsupport::kPatienceMs));
        // selectAll plus insert replaces the whole text as typing would, rather than setting it
        // outright with setText.
        const auto typeSignature = [&] {
            field(2)->becomeFirstResponder();
            TRY_VERIFY(field(2)->hasFocus());
            field(2)->selectAll();
            field(2)->insert("我的签名"); // as typed: the text the keyboard gives
        };
        if (before == "signature") typeSignature();
        if (before == "gender" || before == "picker") {
            list()->showGenderPicker();
            QVERIFY(list()->genderPicker());
            if (before == "gender") {
                list()->genderPicker()->pickerView()->selectRow(1);
                list()->genderPicker()->done();
            } else {
                list()->genderPicker()->dismiss();
            }
        }
        // The rows follow the record only while nothing at all has been done.
        QCOMPARE(list()->followsRecord(), before == "nothing");

        QVERIFY(accounts::lateRefresh(w->api, {{"uid", 10001},
                                               {"nickname", "新名字"},
                                               {"signature", "新签名"},
                                               {"gender", 2},
                                               {"avatar", w->url("/late-avatar.png")}}));
        // The session record takes the refreshed gender whatever the rows show.
        QCOMPARE(Session::currentUser()->gender, 2);
        // The avatar is no edit of the form's: it follows in any case.
        QCOMPARE(cell<LMRUserPreferencesTableViewAvatarCell>(0)->avatarImage()->imageURL(),
                 QUrl(w->url("/late-avatar.png")));
        // In the other rows the signature is typed after the refresh. "nothing" first shows the
        // refreshed "新签名", the rest still the original "画画的人".
        if (before != "signature") {
            QCOMPARE(field(2)->text(), QString(before == "nothing" ? "新签名" : "画画的人"));
            typeSignature();
        }
        QCOMPARE(field(1)->text(), nickname);
        QCOMPARE(field(2)->text(), signature);
        QCOMPARE(genderShown(), gender);
        // Every row has an edit by now, so the update item is enabled.
        QVERIFY(screen->updateItem()->isEnabled());

        // The record changes again behind the edit: nothing moves.
        QVERIFY(accounts::lateRefresh(
            w->api, {{"uid", 10001}, {"nickname", "又一个"}, {"signature", "又一个"}, {"gender", 1}}));
        QCOMPARE(field(1)->text(), nickname);
        QCOMPARE(field(2)->text(), signature);
        QCOMPARE(genderShown(), gender);

        // The save sends exactly what the rows show after both refreshes.
        save();
        checkSent(nickname, signature, sentGender);
    }

    // A save that was refused or got no answer keeps the record and the
    // edit, and "更新" sends that edit again as it stands: no typing needed.
    void aFailedSaveKeepsTheRecordAndIsSentAgain_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refused") << FakeReply::json(QByteArray(R"({"code":0,"msg":"昵称已被占用"})"))
                                 << "昵称已被占用";
        QTest::newRow("refused without a reason")
            << FakeReply::json(QByteArray(R"({"code":-1})")) << "更新失败，请重试";
        // HTTP 500 fails the save even though its body says code 1.
        QTest::newRow("server error")
            << FakeReply::json(QByteArray(R"({"code":1})"), 500) << "更新失败，请重试";
        // The brace-built reply with its last member set is this row's dropped answer.
        QTest::newRow("dropped") << FakeReply{200, {}, "application/json", 0, true} << "更新失败，请重试";
        QTest::newRow("not JSON") << FakeReply::raw("<html>", "text/html") << "更新失败，请重试";
    }
    void aFailedSaveKeepsTheRecordAndIsSentAgain() {
        QFETCH(FakeReply, reply);
        QFETCH(QString, shown);
        w->api.on("POST", kSave, reply);
        // Gender 2 here, so the retried request must carry "2" without the picker being touched.
        open(2);
        w->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w->window, testsupport::kPatienceMs));
        field(1)->becomeFirstResponder();
        TRY_VERIFY(screen->updateItem()->isEnabled());
        field(1)->setText(QStringLiteral("新昵称"));
        // Triggered through the item, as a tap would, rather than by calling updateInfo directly.
        screen->updateItem()->trigger();
        QVERIFY(w->api.waitForAnswered(1, kSave));
        TRY_COMPARE(w->alerts.count(), 1);
        QCOMPARE(w->alerts.last().message, shown);
        QVERIFY(screen->updateItem()->isEnabled());
        QCOMPARE(field(1)->text(), QString("新昵称"));
        QCOMPARE(Session::currentUser()->nickName, QString("雾屿旅人"));
        // Nothing was stored by the failed save.
        QVERIFY(!storedUser());
        QVERIFY(!platform::StatusBar::shared().isNetworkActivityIndicatorVisible());

        QVERIFY(w->alerts.tap("确定"));
        // The reply is swapped before retrying; the same edit is sent again as it stands.
        w->api.on("POST", kSave,
                  FakeReply::json(QByteArray(
                      R"({"code":1,"info":{"nickname":"新昵称","signature":"画画的人","gender":2}})")));
        screen->updateItem()->trigger();
        QVERIFY(w->api.waitForAnswered(2, kSave));
        // Exactly two saves: the failed one and the retry.
        QCOMPARE(w->api.count(kSave), 2);
        checkSent("新昵称", "画画的人", "2");
        TRY_COMPARE(w->alerts.count(), 2);
        QCOMPARE(w->alerts.last().message, QString("更新成功"));
        QCOMPARE(Session::currentUser()->nickName, QString("新昵称"));
    }

    // A confirmation without `info` keeps the record; after the screen has
    // gone the record is still updated.
    void confirmationsWithoutValuesOrAfterLeaving() {
        // Code 1 with no info: the alert still appears but the record is left as it was.
        w->api.on("POST", kSave, FakeReply::json(QByteArray(R"({"code":1})")));
        open();
        save();
        TRY_COMPARE(w->alerts.count(), 1);
        QCOMPARE(Session::currentUser()->nickName, QString("雾屿旅人"));
        QCOMPARE(Session::currentUser()->gender, 1);
        w->alerts.tap("确定");
        accounts::World::settle();

        auto slow =
            FakeReply::json(QByteArray(R"({"code":1,"info":{"nickname":"后来","signature":"","gender":2}})"));
        // The 300 ms delay makes the answer arrive after the screen has been popped.
        slow.delayMs = 300;
        w->api.on("POST", kSave, slow);
        open();
        screen->updateInfo();
        w->nav->popViewController(false);
        accounts::World::settle();
        QVERIFY(!screen);
        // This is the second save of the test; the first came from the first open.
        QVERIFY(w->api.waitForAnswered(2, kSave));
        // The answer updates the record although the screen that sent it is gone.
        TRY_COMPARE(Session::currentUser()->nickName, QString("后来"));
        QCOMPARE(storedUser()->gender, 2);
    }

    // A save answered after its user signed out, or after another user
    // signed in, writes into nobody's record; the same user whose record was
    // made afresh meanwhile (as the start-up refresh does) gets the answer.
    void aSaveAppliesOnlyToTheUserWhoSaved_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("signed out") << "out";
        QTest::newRow("another user signed in") << "other";
        QTest::newRow("same user, record made afresh") << "fresh";
    }
    void aSaveAppliesOnlyToTheUserWhoSaved() {
        QFETCH(QString, meanwhile);
        auto slow = FakeReply::json(
            QByteArray(R"({"code":1,"info":{"nickname":"后来","signature":"新的","gender":2}})"));
        slow.delayMs = 300;
        w->api.on("POST", kSave, slow);
        open();
        // waitFor(1) only waits for the request to be sent; the 300 ms delay leaves time to change
        // the session before the answer.
        screen->updateInfo();
        QVERIFY(w->api.waitFor(1, kSave));
        if (meanwhile == "out") kit::World::signOut();
        if (meanwhile == "other") kit::World::signIn("AK-OTHER", 20002);
        // The same user and access key, but a new record object copied from the current one.
        if (meanwhile == "fresh")
            Session::restore(std::make_shared<LMRUserInfoModel>(*Session::currentUser()),
                             Session::currentAccessKey());
        QVERIFY(w->api.waitForAnswered(1, kSave));
        // The success alert appears in every case; only where the values are written differs.
        TRY_COMPARE(w->alerts.count(), 1);
        QCOMPARE(w->alerts.last().message, QString("更新成功"));
        if (meanwhile == "fresh") {
            QCOMPARE(Session::currentUser()->nickName, QString("后来"));
            QCOMPARE(storedUser()->nickName, QString("后来"));
            QCOMPARE(storedUser()->gender, 2);
            return;
        }
        // For a signed-out or different user nothing is stored.
        QVERIFY(!storedUser());
        if (meanwhile == "other") {
            QCOMPARE(Session::currentUser()->uid, core::UserId(20002));
            // The other user's values are those given by its sign-in, untouched by the late
            // answer.
            QCOMPARE(Session::currentUser()->nickName, QString("小明"));
            QCOMPARE(Session::currentUser()->gender, 0);
        }
    }

    // The camera is offered only where there is one; cancel does nothing.
    void theAvatarSheet() {
        open();
        // Selecting the avatar row opens an action sheet rather than the picker directly.
        list()->didSelectRowAtIndexPath(list(), platform::IndexPath::forRow(0, 0));
        QCOMPARE(w->alerts.last().style, platform::AlertController::Style::ActionSheet);
        QVERIFY(w->alerts.last().buttons.contains("从相册选取"));
        QVERIFY(w->alerts.last().buttons.contains("取消"));
        // The fake picker reports no camera by default, so no "拍照" button is offered.
        QVERIFY(!w->alerts.last().buttons.contains("拍照"));
        QVERIFY(w->alerts.tap("取消"));
        // Cancelling presents no picker.
        QVERIFY(w->services.photoPicker->presentations.isEmpty());

        w->services.photoPicker->cameraAvailable = true;
        list()->didSelectRowAtIndexPath(list(), platform::IndexPath::forRow(0, 0));
        QVERIFY(w->alerts.last().buttons.contains("拍照"));
    }

    void aPickedAvatarIsUploadedAndKept() {
        // One token request precedes each avatar upload, as the count below checks.
        w->api.on("POST", "/user/atk", FakeReply::json(kToken));
        w->api.on(
            "POST", kAvatar,
            FakeReply::json(QJsonDocument(QJsonObject{{"code", 1}, {"avatar", w->url("/new-avatar.png")}})));
        // The new avatar URL serves a red image, so a red stored picture proves it was downloaded
        // rather than kept from the blue upload.
        w->api.on("GET", "/new-avatar.png", FakeReply::raw(testsupport::png(Qt::red, 8, 8), "image/png"));
        // A 40x30 picture arrives at the server as a 30x30 JPEG.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        w->services.photoPicker->answers = {FakePhotoPicker::picture(picture, true)};
        open();
        list()->didSelectRowAtIndexPath(list(), platform::IndexPath::forRow(0, 0));
        QVERIFY(w->alerts.tap("从相册选取"));
        QCOMPARE(w->services.photoPicker->presentations.size(), 1);
        QVERIFY(w->services.photoPicker->presentations.first().allowsEditing);
        QVERIFY(w->api.waitForAnswered(1, kAvatar));
        QCOMPARE(w->api.count("/user/atk"), 1);
        QList<testsupport::MultipartPart> files;
        for (const auto& part : w->api.last(kAvatar).parts)
            if (!part.fileName.isEmpty()) files << part;
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().name, QString("upfile"));
        QCOMPARE(files.first().fileName, QString("img.jpg"));
        QCOMPARE(files.first().contentType, QString("image/jpeg"));
        QCOMPARE(QImage::fromData(files.first().data, "JPEG").size(), QSize(30, 30));
        QStringList fields;
        for (const auto& part : w->api.last(kAvatar).parts)
            if (part.fileName.isEmpty()) fields << part.name;
        fields.sort();
        // The plain fields are the common ones plus "t"; there is no avatar field.
        QCOMPARE(fields, (QStringList{"ak", "channel", "dk", "os", "t", "v"}));
        QCOMPARE(w->services.photoPicker->closes, 1);
        auto* loading = w->nav->view()->findChild<LMRWindowLoadingView*>();
        QVERIFY(loading);
        // The upload shows a loading view with its own tip, not an alert.
        QCOMPARE(loading->tipLabel()->text(), QString("更新中"));

        // Polls until the stored user holds a loaded image.
        TRY_VERIFY(storedUser() && !storedUser()->avatarImage.isNull());
        QCOMPARE(storedUser()->avatar, w->url("/new-avatar.png"));
        const QColor loaded = storedUser()->avatarImage.pixelColor(0, 0);
        QVERIFY(loaded.red() > 200 && loaded.green() < 30 && loaded.blue() < 30);
        QCOMPARE(Session::currentUser()->avatar, w->url("/new-avatar.png"));
    }

    void anAvatarNotTakenKeepsTheRecord_data() {
        QTest::addColumn<FakeReply>("token");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("shown");
        const FakeReply ok = FakeReply::json(kToken);
        QTest::newRow("refused") << ok << FakeReply::json(QByteArray(R"({"code":0,"msg":"图片太大"})"))
                                 << "图片太大";
        // When the token is refused, a good avatar reply is never reached and the generic failure
        // text is shown.
        QTest::newRow("token refused")
            << FakeReply::json(QByteArray(R"({"code":0})"))
            << FakeReply::json(QByteArray(R"({"code":1,"avatar":"x"})")) << "更新失败！";
        // A dropped avatar answer shows the generic failure text.
        QTest::newRow("dropped") << ok << FakeReply{200, {}, "application/json", 0, true} << "更新失败！";
        // Code 1 without an avatar field counts as a failure.
        QTest::newRow("no avatar in the answer")
            << ok << FakeReply::json(QByteArray(R"({"code":1})")) << "更新失败！";
    }
    void anAvatarNotTakenKeepsTheRecord() {
        QFETCH(FakeReply, token);
        QFETCH(FakeReply, reply);
        QFETCH(QString, shown);
        w->api.on("POST", "/user/atk", token);
        w->api.on("POST", kAvatar, reply);
        QImage picture(20, 20, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        w->services.photoPicker->answers = {FakePhotoPicker::picture(picture, true)};
        open();
        // Set after open(), so the test sees whether a failed upload overwrites it.
        Session::currentUser()->avatar = "http://old/avatar.png";
        // With no camera, index 0 leads to the photo picker, whose queued answer is the blue
        // picture.
        list()->avatarSheetClicked(0);
        TRY_VERIFY(w->nav->view()->findChild<LMRWindowLoadingView*>());
        auto* loading = w->nav->view()->findChild<LMRWindowLoadingView*>();
        // Failures are reported on the loading view's tip, polled until the answer lands.
        TRY_COMPARE(loading->tipLabel()->text(), shown);
        QCOMPARE(Session::currentUser()->avatar, QString("http://old/avatar.png"));
        QVERIFY(!storedUser());
    }

    // A picture that fails to load keeps the old one; a movie sends nothing.
    void aNewAvatarThatDoesNotLoadKeepsTheOldPicture() {
        w->api.on("POST", "/user/atk", FakeReply::json(kToken));
        w->api.on("POST", kAvatar,
                  FakeReply::json(QJsonDocument(QJsonObject{{"code", 1}, {"avatar", w->url("/gone.png")}})));
        // The uploaded avatar's URL answers 404, so the new picture cannot load.
        w->api.on("GET", "/gone.png", FakeReply{404, "no"});
        QImage picture(20, 20, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        // The first pick is a movie: the picker closes once and no request at all is sent.
        w->services.photoPicker->answers = {FakePhotoPicker::movie()};
        open();
        // A green image stands for the old avatar picture.
        QImage old(4, 4, QImage::Format_RGB32);
        old.fill(Qt::green);
        Session::currentUser()->avatarImage = old;
        list()->avatarSheetClicked(0);
        TRY_COMPARE(w->services.photoPicker->closes, 1);
        QVERIFY(w->api.waitForQuiet());
        QCOMPARE(w->api.count(), 0);

        // The second pick is the blue picture, which goes through token and upload.
        w->services.photoPicker->answers = {FakePhotoPicker::picture(picture, true)};
        list()->avatarSheetClicked(0);
        // Waits for the download attempt of the new URL.
        QVERIFY(w->api.waitForAnswered(1, "/gone.png"));
        QPointer<LMRWindowLoadingView> loading = w->nav->view()->findChild<LMRWindowLoadingView*>();
        QVERIFY(loading);
        // Settling inside the comma expression runs pending work before each check that the
        // loading view is gone.
        TRY_VERIFY((accounts::World::settle(), !loading));
        // The new URL is stored although its picture never loaded.
        QCOMPARE(storedUser()->avatar, w->url("/gone.png"));
        const QColor kept = storedUser()->avatarImage.pixelColor(0, 0); // as archived: close to green
        QVERIFY(kept.green() > 200 && kept.red() < 30 && kept.blue() < 30);
    }
};

LUMORA_TEST(ProfileTest)
#include "tst_profile.moc"
