// The kit's one way to start a process (--starter): its start is not named.
inline bool startChild(QProcess& process, const QString& program, const QStringList& arguments) {
    process.start(program, arguments);
    return process.waitForStarted(testsupport::kChildPatienceMs);
}
