#include "CategoryFile.h"

#include "PhraseFile.h"
#include "PhraseListModel.h"

#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

CategoryFile::CategoryFile(QString path, PhraseListModel *model)
    : m_file(std::move(path))
    , m_model(model)
{
}

void CategoryFile::load()
{
    take(read());
}

void CategoryFile::loadAll(const QList<CategoryFile *> &files, const std::function<void(qsizetype)> &loaded)
{
    QList<QFuture<Read>> reads;
    reads.reserve(files.size());
    for (CategoryFile *file : files)
        reads.append(QtConcurrent::run([file] { return file->read(); }));
    // Every read has ended when this returns or throws: each works on a file that may go with it.
    const auto waitForAll = qScopeGuard([&reads] {
        for (QFuture<Read> &read : reads) {
            // One whose result was taken has ended, and is no longer valid to wait for.
            if (read.isValid())
                read.waitForFinished();
        }
    });
    // Waiting for a read that has not started yet runs it here.
    for (qsizetype i = 0; i < files.size(); ++i) {
        files.at(i)->take(reads[i].takeResult());
        if (loaded)
            loaded(i);
    }
}

CategoryFile::Read CategoryFile::read()
{
    Read read;
    try {
        WholeFile::Contents contents = m_file.load();
        read.kind = contents.kind;
        if (contents.kind == WholeFile::Contents::File)
            read.parsed = PhraseListModel::parse(std::move(contents.bytes));
    } catch (...) {
        // Thrown where load() would have thrown it, among the lists in order.
        read.error = std::current_exception();
    }
    return read;
}

void CategoryFile::take(Read read)
{
    if (read.error)
        std::rethrow_exception(read.error);
    if (read.kind == WholeFile::Contents::File)
        m_model->load(std::move(read.parsed));
    else
        PhraseFile::bytesOf({read.kind, {}}, path()); // throws where the file could not be read
}

CategoryFile::SaveOutcome CategoryFile::save()
{
    constexpr int Attempts = 3;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        const WholeFile::SaveResult result = m_file.save(m_model->fileBytes());
        PhraseFile::raiseIfFailed(result, path());
        if (result == WholeFile::SaveResult::Saved)
            return SaveOutcome::Saved;
        WholeFile::Contents contents = m_file.load();
        if (contents.kind == WholeFile::Contents::File) {
            // Where the other program wrote just these phrases, there is nothing to read again.
            return m_model->loadIfOther(std::move(contents.bytes)) ? SaveOutcome::ReadAgain
                                                                   : SaveOutcome::Saved;
        }
        // Changed and then gone (or unreadable) by now: nothing of the other program's to keep.
    }
    PhraseFile::raiseIfFailed(WholeFile::SaveResult::CannotCreate, path());
    return SaveOutcome::Saved;
}

bool CategoryFile::reloadIfChanged()
{
    if (!m_file.changedElsewhere())
        return false;
    WholeFile::Contents contents = m_file.load();
    // What cannot be read is told as at the start; the list stays as it is.
    std::optional<QByteArray> bytes = PhraseFile::bytesOf(std::move(contents), path());
    return bytes && m_model->loadIfOther(std::move(*bytes));
}
