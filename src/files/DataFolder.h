#pragma once

#include <QString>

/**
 * The folder that holds the program's phrase files (`data/lv_1.txt` .. `data/lv_7.txt`) and its
 * settings file `Lorvo.ini`. Which kind of folder is decided when the program is built.
 */
namespace DataFolder {

enum class Mode {
    /** The executable's own folder: a portable folder that can be copied anywhere. */
    Portable,
    /** The user's data folder, first filled from the samples installed with the program. */
    PerUser,
};

/** Where the installed program keeps each user's files, named after the application. */
QString userFolder();

/** Where the install puts the sample files, seen from the installed executable's folder. */
QString samplesFolder(const QString &executableDir);

/**
 * The folder to work in. In PerUser mode, a user folder that is not there yet is created from the
 * samples; one that is there is taken as it is, never added to. Throws LorvoError when it cannot
 * be created, and then leaves nothing behind.
 */
QString open(Mode mode, const QString &executableDir);

} // namespace DataFolder
