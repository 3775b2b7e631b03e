#include "RecentFieldValues.h"

#include "UserState.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

const QString Section = u"fields"_s;

} // namespace

RecentFieldValues::RecentFieldValues(UserState *state)
    : m_state(state)
{
}

QStringList RecentFieldValues::values(const QString &field) const
{
    // Whatever another version or a hand edit left there that is not a list of texts is skipped.
    QStringList values;
    for (const QJsonValue &value : m_state->value(Section).toObject().value(field).toArray()) {
        if (value.isString() && !value.toString().isEmpty() && !values.contains(value.toString()))
            values.append(value.toString());
        if (values.size() == Kept)
            break;
    }
    return values;
}

void RecentFieldValues::remember(const QString &field, const QString &value)
{
    if (value.isEmpty())
        return;
    QStringList values = this->values(field);
    values.removeAll(value);
    values.prepend(value);
    if (values.size() > Kept)
        values.resize(Kept);
    QJsonObject fields = m_state->value(Section).toObject();
    fields.insert(field, QJsonArray::fromStringList(values));
    m_state->setValue(Section, fields);
}
