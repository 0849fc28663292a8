// Breaks the rule: builds the common parameters outside requests::send.
void ping() {
    const QVariantMap sent = Function::commonParameters({});
}
