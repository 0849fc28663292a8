#pragma once

#include "Routes.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <httplib.h>
#include <optional>

// The demo backend: a loopback server with sample data. Each subsystem adds its
// endpoints in its own file, in its one registration function (DEMO_ROUTES),
// which main.cpp calls.
namespace demo {

struct Context {
    QString base; // http://127.0.0.1:PORT
};

// The registration functions, one per subsystem and file.
void routes_shell(Routes& server, const Context& ctx); // the core and the shell: shell.cpp
void routes_pictures(Routes& server, const Context& ctx);
void routes_accounts(Routes& server, const Context& ctx);
void routes_community(Routes& server, const Context& ctx);
void routes_originals(Routes& server, const Context& ctx);
void routes_daily_news(Routes& server, const Context& ctx);
void routes_game(Routes& server, const Context& ctx);

// Replies in the service's envelope.
void sendJson(httplib::Response& res, const QJsonObject& body);
void sendOk(httplib::Response& res, const QJsonValue& data, const QString& payloadKey = "data");
void sendError(httplib::Response& res, const QString& msg);

// Parameters of a request: query and URL-encoded form merged.
QString param(const httplib::Request& req, const char* key);

// A whole-number parameter: nothing when absent or empty; *ok turns false
// when it is present but not a number (and stays as it was otherwise).
std::optional<qint64> intParam(const httplib::Request& req, const char* key, bool* ok);

// The visitor's access key: the `ak` parameter, else the one the product
// header carries (requests without the common parameters still send it).
QString accessKey(const httplib::Request& req);

// The demo accounts (accounts.cpp). The fields of an account's record that
// its public profile shows (none for a uid without an account); seen with the
// account's own access key they carry that visitor's ticket balance and the
// day's check-in.
std::optional<QJsonObject> accountProfile(const Context& ctx, qint64 uid, const QString& viewerAk);
// The tickets the account signed in with `ak` started with; 0 for a key that
// names no account.
int startingTickets(const QString& ak);
// A verification code went to this phone number or e-mail address
// (`type` "phone" or "email"); registration takes only those.
void codeSent(const QString& type, const QString& identity);

// Counts that other routes show, each read from the data it counts, in the
// file that keeps that data, so that no count says other than its list.
// The comments under an item (`type` as /comment takes it) as the visitor
// with `ak` sees its thread: the samples and that visitor's own
// (community.cpp).
int commentCount(const QString& ak, int type, const QString& id);
// An item made while the server runs: its thread starts empty, without the
// sample comments of the items it started with (community.cpp).
void newThread(int type, const QString& id);
// The daily posts on the wall by `uid`, those sent from the app included
// (daily_news.cpp).
int dailyPostCount(qint64 uid);
// The paintings the painter page of `uid` lists (originals.cpp).
int paintingCount(qint64 uid);
// Whether the visitor with `ak` passed today's guess game (game.cpp).
bool guessPassedToday(const QString& ak);

// A URL of a generated picture whose name carries its size, as the image
// store's names do: {base}/img/{seed}_w{w}_h{h}_s{bytes}.jpg
QString pictureUrl(const Context& ctx, const QString& seed, int w, int h);

} // namespace demo

// Defines the registration function of a subsystem (one of those declared
// above): DEMO_ROUTES(pictures) { server.Get("/picture/special", ...); ... }
#define DEMO_ROUTES(name)                                                                                    \
    void demo::routes_##name([[maybe_unused]] demo::Routes& server, [[maybe_unused]] const demo::Context& ctx)
