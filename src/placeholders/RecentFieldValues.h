#pragma once

#include <QString>
#include <QStringList>

class UserState;

/**
 * The values last typed into each fill-in field, by the field's name, most recent first, kept in
 * the user's state file: a name typed for one phrase is offered for every phrase that asks for it.
 */
class RecentFieldValues
{
public:
    static constexpr qsizetype Kept = 20;

    explicit RecentFieldValues(UserState *state);

    QStringList values(const QString &field) const;
    /** Puts `value` first for `field`, once; an empty value is not kept. */
    void remember(const QString &field, const QString &value);

private:
    UserState *m_state;
};
