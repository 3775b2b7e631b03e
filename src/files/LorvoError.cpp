#include "LorvoError.h"

#include <utility>

LorvoError::LorvoError(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toUtf8())
{
}

const char *LorvoError::what() const noexcept
{
    return m_what.constData();
}
