#pragma once

#include "HTTPRequestClient.h"

class QNetworkAccessManager;
class QObject;
struct Session;

// The request factory: a new, fully configured client for every request.
class HTTPManager {
public:
    // A new client whose requests carry the user agent, the product header and
    // X-Requested-With of the current session, set in that order. With a
    // context, callbacks are dropped once the context has been destroyed.
    static HTTPRequestClientPtr manager(QObject* context = nullptr);

    static void setRequestUserAgent(HTTPRequestClient& client, const Session& session);
    static void setRequestLumoraHeader(HTTPRequestClient& client, const Session& session);
    static void setRequestXMLHttpRequest(HTTPRequestClient& client);

    // The transport under every client (kept here for the tests that watch it).
    static QNetworkAccessManager& network();
};
