// Platform-specific: on Linux, transparent huge pages asked for with madvise() where the kernel
// offers them; elsewhere, and where it does not, plain memory.
#include "LargePages.h"

#include <limits>

#ifdef Q_OS_LINUX
#include <QFile>
#include <sys/mman.h>
#endif

using namespace Qt::StringLiterals;

namespace LargePages {

namespace {

#ifdef Q_OS_LINUX
QByteArray readSetting(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// The size of a huge page where the kernel gives them on request (or to every large enough
// mapping), else 0. Both settings can change while the program runs; it looks once.
qsizetype hugePageSize()
{
    static const qsizetype size = [] {
        const QByteArray mode = readSetting(u"/sys/kernel/mm/transparent_hugepage/enabled"_s);
        if (!mode.contains("[madvise]") && !mode.contains("[always]"))
            return qsizetype(0);
        bool ok = false;
        const qsizetype bytes
            = readSetting(u"/sys/kernel/mm/transparent_hugepage/hpage_pmd_size"_s).toLongLong(&ok);
        return ok && bytes > 0 && (bytes & (bytes - 1)) == 0 ? bytes : qsizetype(0);
    }();
    return size;
}
#endif

} // namespace

bool available()
{
#ifdef Q_OS_LINUX
    return hugePageSize() > 0;
#else
    return false;
#endif
}

QByteArray allocate(qsizetype size)
{
#ifdef Q_OS_LINUX
    const qsizetype page = hugePageSize();
    if (page > 0 && size >= page && size <= std::numeric_limits<qsizetype>::max() / 2) {
        // Room to start at a huge page's boundary. Memory this large is a mapping of its own, whose
        // pages get their size when they are first touched: only the header's page has been so far.
        QByteArray bytes;
        bytes.reserve(size + page);
        const quintptr begin = quintptr(bytes.data());
        const qsizetype skip = qsizetype((page - begin % page) % page);
        // Only the huge pages the bytes fill whole: one the bytes end in would be resident whole,
        // and the rest of it never used.
        ::madvise(
            reinterpret_cast<void *>(begin + quintptr(skip)), size_t(size / page * page), MADV_HUGEPAGE);
        bytes.resize(skip + size);
        // Removing from the front moves where the array starts, not its bytes.
        bytes.remove(0, skip);
        return bytes;
    }
#endif
    return QByteArray(size, Qt::Uninitialized);
}

QList<QByteArray> byteArrays(qsizetype capacity)
{
#ifdef Q_OS_LINUX
    using Data = QTypedArrayData<QByteArray>;
    constexpr qsizetype Item = qsizetype(sizeof(QByteArray));
    const qsizetype page = hugePageSize();
    if (page > 0 && capacity >= page / Item && capacity <= std::numeric_limits<qsizetype>::max() / Item / 2) {
        // As allocate() does: room to start at a huge page's boundary, the list's first items
        // left free before it, and the huge pages its items fill whole requested before any is
        // touched. The free room at the front is the list's own; a list can grow into it.
        const qsizetype spare = page / Item + 1;
        const auto [header, start] = Data::allocate(capacity + spare);
        if (!header)
            qBadAlloc();
        const quintptr begin = quintptr(start);
        const quintptr boundary = begin + (quintptr(page) - begin % quintptr(page)) % quintptr(page);
        // The first item at the boundary or just after it: the bytes between stay untouched.
        QByteArray *first = start + qsizetype(boundary - begin + Item - 1) / Item;
        const quintptr end = quintptr(first + capacity) / quintptr(page) * quintptr(page);
        if (end > boundary)
            ::madvise(reinterpret_cast<void *>(boundary), size_t(end - boundary), MADV_HUGEPAGE);
        return QList<QByteArray>(QArrayDataPointer<QByteArray>(header, first, 0));
    }
#endif
    QList<QByteArray> list;
    list.reserve(capacity);
    return list;
}

} // namespace LargePages
