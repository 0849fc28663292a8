// Breaks the rule: a view asks the transport whether an address is the service's.
QString LMRBarHeaderView::pageAddress(const QUrl& url) {
    return HTTPRequestClient::isServiceUrl(url) ? withKeys(url) : url.toString();
}
