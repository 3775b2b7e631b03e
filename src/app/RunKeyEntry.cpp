#include "RunKeyEntry.h"

#include "LorvoError.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

const QString ValueName = u"Mevra"_s;

// A path as the file system resolves it: the same file by another spelling (case on Windows,
// separators, "..", a link) gives the same path.
QString resolved(const QString &path)
{
    const QFileInfo file(QDir::fromNativeSeparators(path));
    const QString canonical = file.canonicalFilePath();
    const QString cleaned = canonical.isEmpty() ? QDir::cleanPath(file.absoluteFilePath()) : canonical;
#ifdef Q_OS_WIN
    return cleaned.toCaseFolded();
#else
    return cleaned;
#endif
}

} // namespace

QString RunKeyEntry::userRunKey()
{
    return u"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"_s;
}

RunKeyEntry::RunKeyEntry(QString executable, QString key)
    : m_executable(std::move(executable))
    , m_key(key.isEmpty() ? userRunKey() : std::move(key))
{
}

QString RunKeyEntry::path() const
{
    return m_key + u'\\' + ValueName;
}

bool RunKeyEntry::isEnabled() const
{
    const QSettings key(m_key, QSettings::NativeFormat);
    const QString program = programOf(key.value(ValueName).toString());
    return !program.isEmpty() && resolved(program) == resolved(m_executable);
}

void RunKeyEntry::enable()
{
    QSettings key(m_key, QSettings::NativeFormat);
    key.setValue(ValueName, commandLine(m_executable));
    key.sync();
    if (key.status() != QSettings::NoError || !key.isWritable())
        throw LorvoError(u"无法写入开机自动启动项：%1"_s.arg(QDir::toNativeSeparators(path())));
}

void RunKeyEntry::disable()
{
    QSettings key(m_key, QSettings::NativeFormat);
    if (!key.contains(ValueName))
        return;
    key.remove(ValueName);
    key.sync();
    if (key.status() != QSettings::NoError || key.contains(ValueName))
        throw LorvoError(u"无法删除开机自动启动项：%1"_s.arg(QDir::toNativeSeparators(path())));
}

QString RunKeyEntry::commandLine(const QString &executable)
{
    // A path cannot hold a double quote on Windows, so quoting it needs no escapes.
    return u'"' + QDir::toNativeSeparators(executable) + u"\" --hidden"_s;
}

QString RunKeyEntry::programOf(QStringView commandLine)
{
    const QStringView line = commandLine.trimmed();
    if (line.startsWith(u'"')) {
        const qsizetype end = line.indexOf(u'"', 1);
        return end < 0 ? QString() : line.sliced(1, end - 1).toString();
    }
    const qsizetype space = line.indexOf(u' ');
    return line.first(space < 0 ? line.size() : space).toString();
}
