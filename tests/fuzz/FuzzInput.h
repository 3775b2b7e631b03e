#pragma once

#include <QByteArrayView>
#include <cstddef>
#include <cstdint>

/**
 * A fuzz input read from the front as a few short fields, each after a byte that gives its length,
 * then the rest as a file's bytes. A short input gives empty fields and an empty rest.
 */
class FuzzInput {
public:
    FuzzInput(const std::uint8_t *data, std::size_t size);

    std::uint8_t takeByte();
    QByteArrayView takeField();
    QByteArrayView rest() const { return m_rest; }

private:
    QByteArrayView m_rest;
};
