# The Windows build (the windows preset, cross-built with cmake/windows-x86_64.cmake): the same
# programs, with the files that do a job the Windows way (x_windows.cpp beside x.cpp).
set(DOSVGA_PLATFORM_SUFFIX _windows)
# Beside the programs, where Windows looks for a program's libraries first.
set(DOSVGA_PLUGIN_DIR ${CMAKE_INSTALL_BINDIR})
# Everything linked in, the C++ and thread run-time libraries too: each program and plugin is
# one file that needs nothing but Windows' own libraries.
set(DOSVGA_STATIC_RUNTIME -static)
# No link time in the files' headers: the same commit gives the same files.
add_link_options(-Wl,--no-insert-timestamp)
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 SDL_MAIN_HANDLED)
add_compile_options(-include ${PROJECT_SOURCE_DIR}/host/files/posix_io_windows.hpp)

# A Windows library cannot take what it shares with the program from whichever program loads
# it: a plugin carries its own copy of the host's parts (their state, where it must be one, is
# kept in the program's; see end_signals_windows.cpp).
# What it offers the program is named in <file name>.def beside its entry.
function(dosvga_windows_plugin target file_name)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${file_name}.def)
  target_link_libraries(${target} PRIVATE dosvga_host)
  target_link_options(${target} PRIVATE ${DOSVGA_STATIC_RUNTIME})
endfunction()
