#include "FuzzInput.h"

#include <algorithm>

FuzzInput::FuzzInput(const std::uint8_t *data, std::size_t size)
    : m_rest(data, qsizetype(size))
{
}

std::uint8_t FuzzInput::takeByte()
{
    if (m_rest.isEmpty())
        return 0;
    const auto byte = static_cast<std::uint8_t>(m_rest.front());
    m_rest = m_rest.sliced(1);
    return byte;
}

QByteArrayView FuzzInput::takeField()
{
    const qsizetype length = std::min<qsizetype>(takeByte(), m_rest.size());
    const QByteArrayView field = m_rest.first(length);
    m_rest = m_rest.sliced(length);
    return field;
}
