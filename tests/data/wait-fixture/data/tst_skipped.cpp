// A folder the check is told to skip: its waits are not named.
void skipped() {
    QTRY_VERIFY(ready());
}
