#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QTimer>

/**
 * What the program keeps for one user about one phrase folder (how often each phrase was chosen,
 * the values last typed into fill-in fields): a small JSON file of ours in the user's state
 * folder, never in the phrase folder, which a team may share. Each part of the program keeps its
 * own section. Changes are written atomically a few seconds after they are made, so that no
 * keystroke or choice waits for the disk; a missing, broken or unreadable file means an empty
 * state and is replaced at the next write.
 */
class UserState : public QObject
{
    Q_OBJECT

public:
    /** How long a change waits before it is written: several choices in a row cost one write. */
    static constexpr int SaveDelayMs = 3000;

    explicit UserState(QString path, QObject *parent = nullptr);
    ~UserState() override;

    /**
     * The state file for the phrase folder `dataFolder`: in $XDG_STATE_HOME (or ~/.local/state) on
     * Linux, in the local application data folder elsewhere, named after the folder's canonical path.
     */
    static QString pathFor(const QString &dataFolder);

    const QString &path() const { return m_path; }

    QJsonValue value(const QString &section) const { return m_sections.value(section); }
    /** Sets a section and schedules a write. */
    void setValue(const QString &section, const QJsonValue &value);

    /** Writes what changed now, if anything did; returns false when the file could not be written. */
    bool flush();

private:
    void read();

    QString m_path;
    QJsonObject m_sections;
    QTimer m_saveTimer;
    bool m_dirty = false;
};
