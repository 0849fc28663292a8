// Writes the application's short sounds (16-bit mono PCM WAV) into
// resources/sounds. Run once after changing a sound:
//   build/dev/tools/make-sounds/lumora-make-sounds resources/sounds
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QtMath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = 22050;

struct Note {
    double startS;
    double lengthS;
    double fromHz;
    double toHz; // a glide when it differs from fromHz
    double level;
};

// Sine notes with a short attack and an exponential fade, mixed and clipped.
std::vector<qint16> render(const std::vector<Note>& notes, double lengthS) {
    std::vector<double> mix(size_t(lengthS * kRate), 0.0);
    for (const Note& n : notes) {
        double phase = 0;
        const int first = int(n.startS * kRate), count = int(n.lengthS * kRate);
        for (int i = 0; i < count && first + i < int(mix.size()); ++i) {
            const double t = double(i) / count;
            const double hz = n.fromHz + (n.toHz - n.fromHz) * t;
            phase += 2 * M_PI * hz / kRate;
            const double attack = qMin(1.0, i / (0.005 * kRate));
            const double envelope = attack * qExp(-4.0 * t);
            // A little of the second harmonic makes it a bell rather than a beep.
            mix[first + i] += n.level * envelope * (qSin(phase) + 0.25 * qSin(2 * phase));
        }
    }
    std::vector<qint16> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] = qint16(qBound(-1.0, mix[i], 1.0) * 32000);
    return out;
}

QByteArray wav(const std::vector<qint16>& samples) {
    const quint32 dataBytes = quint32(samples.size() * 2);
    QByteArray out;
    auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    out.append("RIFF");
    u32(36 + dataBytes);
    out.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.append("data");
    u32(dataBytes);
    for (qint16 s : samples)
        u16(quint16(s));
    return out;
}

bool save(const QString& dir, const QString& name, const std::vector<qint16>& samples) {
    QFile f(QDir(dir).filePath(name));
    return f.open(QIODevice::WriteOnly) && f.write(wav(samples)) > 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    // Right answer: two rising bell notes.
    const auto success = render({{0.0, 0.18, 880, 880, 0.45}, {0.12, 0.3, 1318.5, 1318.5, 0.45}}, 0.45);
    // Wrong answer: a low tone falling away, twice.
    const auto error = render({{0.0, 0.16, 330, 260, 0.5}, {0.18, 0.24, 260, 180, 0.5}}, 0.45);
    return save(dir, "guess-success.wav", success) && save(dir, "guess-error.wav", error) ? 0 : 1;
}
