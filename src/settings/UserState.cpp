#include "UserState.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QStandardPaths>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A state file larger than this is not ours: it is taken as broken rather than read into memory.
constexpr qint64 MaxStateBytes = 64 * 1024 * 1024;

QString stateFolder()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + u"/.local/state"_s;
    return base + u'/' + QCoreApplication::applicationName();
#else
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + u"/state"_s;
#endif
}

} // namespace

UserState::UserState(QString path, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(SaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, [this] { flush(); });
    read();
}

UserState::~UserState()
{
    flush();
}

QString UserState::pathFor(const QString &dataFolder)
{
    QString folder = QFileInfo(dataFolder).canonicalFilePath();
    if (folder.isEmpty())
        folder = QFileInfo(dataFolder).absoluteFilePath();
    const QByteArray id = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return stateFolder() + u"/state-"_s + QString::fromLatin1(id) + u".json"_s;
}

void UserState::read()
{
    QFile file(m_path);
    if (!QFileInfo(m_path).isFile() || file.size() > MaxStateBytes || !file.open(QIODevice::ReadOnly))
        return;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error == QJsonParseError::NoError && document.isObject())
        m_sections = document.object();
    else
        m_dirty = true; // replaced by a sound file at the next write
}

void UserState::setValue(const QString &section, const QJsonValue &value)
{
    if (m_sections.value(section) == value)
        return;
    m_sections.insert(section, value);
    m_dirty = true;
    if (!m_saveTimer.isActive())
        m_saveTimer.start();
}

bool UserState::flush()
{
    m_saveTimer.stop();
    if (!m_dirty)
        return true;
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return false;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = QJsonDocument(m_sections).toJson(QJsonDocument::Compact);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    m_dirty = false;
    return true;
}
