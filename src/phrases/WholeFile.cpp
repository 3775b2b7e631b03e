#include "WholeFile.h"

#include <QSaveFile>

namespace WholeFile {

SaveResult save(const QString &path, QByteArrayView bytes)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return SaveResult::CannotCreate;
    // The flush is checked here because commit() does not notice when writing out its buffer
    // fails (a full disk), and would put the cut-short file in place of the old one.
    if (file.write(bytes.data(), bytes.size()) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return SaveResult::WriteFailed;
    }
    return file.commit() ? SaveResult::Saved : SaveResult::WriteFailed;
}

} // namespace WholeFile
