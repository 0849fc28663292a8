#include "platform/base/PictureMemory.h"

#if LUMORA_PICTURE_MEMORY

#include "platform/base/ImageLoader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QTimer>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

// Memory for decoded pictures, handed on from a picture that went to the next
// one of a fitting size. Fresh memory takes a page fault for every 4 KB page
// the decoder first writes, and on this kind of machine those faults cost
// several times the decode itself; the pictures of a feed come and go at a few
// sizes. Memory nobody took again goes back to the system after a second.
// Built in only with LUMORA_PICTURE_MEMORY: what it buys back is page faults
// alone, which cost tens of microseconds each on the virtual machine it was
// measured on and under one on bare metal. Beside a bare decode that keeps its
// pictures as the loader keeps its own (and so takes the same 300 faults a
// 480 x 640 picture), the loader took 0.28 and 0.35 of that floor without it
// (load 4) and 0.03 and 0.05 with it (bench_image_loader, bench/README.md).
class PictureMemory {
public:
    // Never destroyed: a picture may outlive everything else.
    static PictureMemory& instance() {
        static auto* memory = new PictureMemory;
        return *memory;
    }

    // A blank picture of that size and format; null when the size is not valid.
    QImage image(const QSize& size, QImage::Format format) {
        if (!size.isValid() || size.isEmpty() || format == QImage::Format_Invalid) return {};
        const qsizetype bytesPerLine =
            ((qsizetype(size.width()) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32) * 4;
        const size_t bytes = size_t(bytesPerLine) * size_t(size.height());
        Block block = take(bytes);
        if (!block.data) return {};
        return QImage(static_cast<uchar*>(block.data), size.width(), size.height(), bytesPerLine, format,
                      &PictureMemory::released, new Block(block));
    }

private:
    static constexpr size_t kKeptBytes = size_t(ImageLoader::DefaultMemoryLimit);
    // A picture larger than a screenful seldom has a successor of its size.
    static constexpr size_t kLargestKept = 8u << 20;
    static constexpr int kKeptMs = 1000;

    struct Block {
        void* data = nullptr;
        size_t bytes = 0;
        qint64 idleSince = 0; // on the monotonic clock, while kept here
    };

    // The smallest kept block that holds `bytes` without wasting a quarter of
    // itself, else fresh memory.
    Block take(size_t bytes) {
        {
            QMutexLocker lock(&m_mutex);
            auto best = m_kept.end();
            for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
                if (it->bytes >= bytes && it->bytes - it->bytes / 4 <= bytes &&
                    (best == m_kept.end() || it->bytes < best->bytes))
                    best = it;
            if (best != m_kept.end()) {
                const Block block = *best;
                m_keptBytes -= block.bytes;
                *best = m_kept.back();
                m_kept.pop_back();
                return block;
            }
        }
        return {std::malloc(bytes), bytes, 0};
    }

    static void released(void* info) {
        auto* block = static_cast<Block*>(info);
        instance().keep(*block);
        delete block;
    }

    void keep(Block block) {
        bool startTrimming = false;
        {
            QMutexLocker lock(&m_mutex);
            if (block.bytes <= kLargestKept && m_keptBytes + block.bytes <= kKeptBytes) {
                block.idleSince = m_clock.elapsed();
                m_kept.push_back(block);
                m_keptBytes += block.bytes;
                block.data = nullptr;
                startTrimming = !m_trimming;
                m_trimming = m_trimming || startTrimming;
            }
        }
        std::free(block.data);
        if (startTrimming) scheduleTrim();
    }

    void scheduleTrim() {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) { // no event loop to come back on: keep nothing
            trim(-1);
            return;
        }
        QMetaObject::invokeMethod(
            app, [this] { QTimer::singleShot(kKeptMs, [this] { trim(kKeptMs); }); }, Qt::QueuedConnection);
    }

    // Gives back what was kept longer than `ms` (everything when negative) and
    // comes back while anything is left.
    void trim(qint64 ms) {
        std::vector<void*> gone;
        bool again = false;
        {
            QMutexLocker lock(&m_mutex);
            const qint64 now = m_clock.elapsed();
            for (size_t i = 0; i < m_kept.size();) {
                if (ms < 0 || now - m_kept[i].idleSince >= ms) {
                    gone.push_back(m_kept[i].data);
                    m_keptBytes -= m_kept[i].bytes;
                    m_kept[i] = m_kept.back();
                    m_kept.pop_back();
                } else {
                    ++i;
                }
            }
            again = !m_kept.empty();
            m_trimming = again;
        }
        for (void* data : gone)
            std::free(data);
        if (again) scheduleTrim();
    }

    PictureMemory() { m_clock.start(); }

    QMutex m_mutex;
    std::vector<Block> m_kept;
    size_t m_keptBytes = 0;
    bool m_trimming = false;
    QElapsedTimer m_clock;
};

} // namespace

QImage pictureMemory(const QSize& size, QImage::Format format) {
    return PictureMemory::instance().image(size, format);
}

} // namespace platform

#endif
