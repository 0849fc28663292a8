// Breaks the rule: a screen asks the factory itself.
void LMRFooViewController::load() {
    auto client = HTTPManager::manager(this);
    client->GET(url, {}, {});
}
