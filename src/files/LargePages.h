#pragma once

#include <QByteArray>
#include <QList>

/**
 * Memory for a whole file's bytes that the system may back with large pages. On virtual machines
 * the first touch of each small page of fresh memory can cost more than reading a file into it;
 * a large page costs about as much as one small one.
 */
namespace LargePages {

/**
 * `size` bytes, not initialised, in a byte array of its own. Where the system offers large pages
 * on request and the size is worth one, the bytes start at a large page's boundary and the whole
 * large pages they reach are requested; elsewhere, a plain byte array.
 */
QByteArray allocate(qsizetype size);

/**
 * An empty list with room for `capacity` byte arrays, whose items the system may keep on large
 * pages as allocate() does: the list of a long file's lines is as much fresh memory as a fifth of
 * its bytes. A list like any other; where it grows beyond that room, it moves to plain memory.
 */
QList<QByteArray> byteArrays(qsizetype capacity);

/** Whether allocate() asks for large pages on this system, for a size of at least one large page. */
bool available();

} // namespace LargePages
