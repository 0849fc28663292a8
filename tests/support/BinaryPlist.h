/*
 * Builds binary property list bytes by hand, one object at a time. Each call encodes one object
 * into `m_objects` and returns its index, which later arrays and dicts use as a reference.
 * `bytes()` then lays out the magic, the objects in order, a table of four-byte offsets and the
 * trailer. A marker byte carries the kind in its high nibble and a short length in its low one.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstring>

namespace testsupport {

// Hand-made binary property lists, for shapes the writer never makes: four-byte
// references and offsets, objects in the order they are added.
class BinaryPlist {
public:
    // Each returns the new object's index.
    int ascii(const QByteArray& s) { return add(head(0x50, s.size()) + s); }
    // The length is the number of UTF-16 units, and each unit is written high byte first, so 'A'
    // becomes 00 41.
    int utf16(const QString& s) {
        QByteArray b = head(0x60, s.size());
        for (const QChar c : s)
            b.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
        return add(b);
    }
    // The value always takes four big-endian bytes after its marker, whatever its size.
    int integer(quint32 v) { return add(QByteArray(1, char(0x12)) + be(v, 4)); }
    int uid(quint32 v) { return add(QByteArray(1, char(0x83)) + be(v, 4)); }
    int boolean(bool v) { return add(QByteArray(1, char(v ? 0x09 : 0x08))); }
    int real(double v) {
        quint64 bits = 0;
        // This copies the double's bit pattern unchanged, and the high half is written first to
        // make the eight bytes big-endian.
        std::memcpy(&bits, &v, sizeof bits);
        return add(QByteArray(1, char(0x23)) + be(quint32(bits >> 32), 4) + be(quint32(bits), 4));
    }
    int array(const QList<int>& refs) {
        QByteArray b = head(0xa0, refs.size());
        for (int r : refs)
            b += be(quint32(r), 4);
        return add(b);
    }
    // The header counts only keys, so `values` must be as long as `keys`. All key references come
    // before any value reference.
    int dict(const QList<int>& keys, const QList<int>& values) {
        QByteArray b = head(0xd0, keys.size());
        for (int r : keys)
            b += be(quint32(r), 4);
        for (int r : values)
            b += be(quint32(r), 4);
        return add(b);
    }
    // Index of the next object, for references to objects not yet added.
    int next() const { return int(m_objects.size()); }

    QByteArray bytes(int top) const {
        QByteArray out("bplist00");
        QList<quint32> offsets;
        for (const QByteArray& o : m_objects) {
            // Offsets count from the start of the output, magic included, so the first object sits
            // at 8.
            offsets.append(quint32(out.size()));
            out += o;
        }
        const quint32 table = quint32(out.size());
        for (quint32 off : offsets)
            out += be(off, 4);
        out += QByteArray(6, '\0');
        out += char(4); // offset size
        out += char(4); // reference size
        // Each trailer count takes eight bytes: four zero bytes, then the 32-bit value.
        out += be(0, 4) + be(quint32(m_objects.size()), 4);
        out += be(0, 4) + be(quint32(top), 4);
        out += be(0, 4) + be(table, 4);
        return out;
    }

    // Arrays nested `depth` levels deep, the innermost empty.
    static QByteArray nested(int depth) {
        // Object i is an array that refers to i+1. With depth 2 that gives 0→[1], 1→[2], 2→[], and
        // 0 is the top.
        BinaryPlist p;
        for (int i = 0; i < depth; ++i)
            p.array({i + 1});
        p.array({});
        return p.bytes(0);
    }

private:
    static QByteArray be(quint32 v, int n) {
        QByteArray b;
        for (int i = n - 1; i >= 0; --i)
            b.append(char((v >> (8 * i)) & 0xff));
        return b;
    }
    static QByteArray head(int kind, qsizetype length) {
        // Lengths up to 14 fit in the low nibble. Otherwise the nibble is 0x0f and a four-byte
        // integer follows, so 20 gives kind|0f 12 00 00 00 14.
        if (length < 15) return QByteArray(1, char(kind | int(length)));
        return QByteArray(1, char(kind | 0x0f)) + char(0x12) + be(quint32(length), 4);
    }
    int add(const QByteArray& o) {
        m_objects.append(o);
        return int(m_objects.size() - 1);
    }
    QList<QByteArray> m_objects;
};

} // namespace testsupport
