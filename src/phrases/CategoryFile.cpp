#include "CategoryFile.h"

#include "PhraseFile.h"
#include "PhraseListModel.h"

#include <utility>

CategoryFile::CategoryFile(QString path, PhraseListModel *model)
    : m_file(std::move(path))
    , m_model(model)
{
}

void CategoryFile::load()
{
    if (std::optional<QByteArray> bytes = PhraseFile::bytesOf(m_file.load(), path()))
        m_model->load(std::move(*bytes));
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
    return contents.kind == WholeFile::Contents::File && m_model->loadIfOther(std::move(contents.bytes));
}
