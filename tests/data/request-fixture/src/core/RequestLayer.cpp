// Allowed: requests::send asks the factory.
HTTPOperationPtr send() {
    auto client = HTTPManager::manager(context);
}
