#pragma once

#include "FileStamp.h"
#include "WholeFile.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

/**
 * A file the program keeps in step with: it remembers the state it last read or wrote, so that it
 * can tell a change made by another program, and never writes over one it has not seen.
 */
class TrackedFile
{
public:
    explicit TrackedFile(QString path);

    const QString &path() const { return m_path; }

    /**
     * Reads the file whole, as WholeFile::load does, and takes what it read as the state the program
     * knows. A file that changes while it is read is read again.
     */
    WholeFile::Contents load();

    /**
     * Another program changed the file since the program last read or wrote it. A file that has
     * gone counts as unchanged: there is nothing of anyone's to lose in writing it again.
     */
    bool changedElsewhere() const;

    /**
     * Replaces the file as WholeFile::save does, unless another program changed it since the
     * program last read or wrote it: then nothing is written and the result is Changed.
     */
    WholeFile::SaveResult save(QByteArrayView bytes);

    /** For tests: called in every save at the last moment before the file is checked. */
    static void setBeforeCheckHook(std::function<void(const QString &path)> hook);
    /** For tests: called after every reading, on the thread that read, once the state read is known. */
    static void setAfterLoadHook(std::function<void(const QString &path)> hook);

private:
    void know(const FileStamp &stamp, QByteArrayView bytes);
    /** As changedElsewhere(), where a file that holds bytes of hash `alsoOurs` counts as unchanged too. */
    bool changedElsewhere(std::optional<size_t> alsoOurs) const;

    QString m_path;
    FileStamp m_knownStamp;
    size_t m_knownHash = 0;
};
