# What a Windows build of Mevra loads besides its own executable: Qt's libraries, the platform, style
# and icon plugins, and the run-time of the mingw-w64 compiler the Qt libraries were built with.

# The mingw-w64 run-time: the C++ library and the unwinder beside the compiler's own libgcc, the
# threads library in the target's library folder.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
                OUTPUT_VARIABLE _lorvo_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(_lorvo_gcc_dir "${_lorvo_libgcc}" DIRECTORY)
set(LORVO_MINGW_RUNTIME)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    find_file(LORVO_MINGW_${dll} ${dll} NO_CACHE REQUIRED
              HINTS "${_lorvo_gcc_dir}" "${CMAKE_FIND_ROOT_PATH}/lib" /usr/x86_64-w64-mingw32/lib
              NO_CMAKE_FIND_ROOT_PATH)
    list(APPEND LORVO_MINGW_RUNTIME "${LORVO_MINGW_${dll}}")
endforeach()

# The toolkit's Chinese translation, which the program loads from a translations folder beside it: Qt
# for Windows is built without translations, and the build machine's Qt of the same version has it.
find_file(LORVO_QT_TRANSLATION qtbase_zh_CN.qm NO_CACHE REQUIRED
          HINTS /usr/share/qt6/translations NO_CMAKE_FIND_ROOT_PATH)

# Puts the libraries and plugins beside `target`'s executable once it is built, and installs them
# beside it with the program. Further Qt modules the target needs (Test) come as extra arguments.
function(lorvo_windows_runtime target)
    set(libraries Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Concurrent)
    foreach(module IN LISTS ARGN)
        list(APPEND libraries Qt6::${module})
    endforeach()
    set(files)
    foreach(library IN LISTS libraries)
        list(APPEND files "$<TARGET_FILE:${library}>")
    endforeach()
    set(folder "$<TARGET_FILE_DIR:${target}>")
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}/platforms" "${folder}/styles" "${folder}/imageformats"
                "${folder}/translations"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${files} ${LORVO_MINGW_RUNTIME} "${folder}"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>" "${folder}/platforms"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>" "${folder}/styles"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:Qt6::QICOPlugin>" "${folder}/imageformats"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "${LORVO_QT_TRANSLATION}" "${folder}/translations"
        VERBATIM)
endfunction()

# The same files installed beside the installed program.
function(lorvo_install_windows_runtime destination)
    install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
                  $<TARGET_FILE:Qt6::Concurrent> ${LORVO_MINGW_RUNTIME} DESTINATION ${destination})
    install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION ${destination}/platforms)
    install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION ${destination}/styles)
    install(FILES $<TARGET_FILE:Qt6::QICOPlugin> DESTINATION ${destination}/imageformats)
    install(FILES ${LORVO_QT_TRANSLATION} DESTINATION ${destination}/translations)
    # CPack strips the program alone; the libraries lose their symbols too, as in the portable zip.
    install(CODE "
        file(GLOB_RECURSE dlls \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/*.dll\")
        execute_process(COMMAND \"${CMAKE_STRIP}\" \${dlls} COMMAND_ERROR_IS_FATAL ANY)")
endfunction()
