# dosvga_program_usage(<name>): the program's --help and --version texts and its manual page,
# rendered from docs/usage/<name>.txt and common.txt at build time; the page is installed
# under share/man/man1.
function(dosvga_program_usage name)
  set(usage_dir ${CMAKE_SOURCE_DIR}/docs/usage)
  set(out ${CMAKE_BINARY_DIR}/usage)
  # Every page's SEE ALSO names the other programs, so each depends on all the files.
  file(GLOB usage_files CONFIGURE_DEPENDS ${usage_dir}/*.txt)
  add_custom_command(
    OUTPUT ${out}/${name}_usage.cpp ${out}/${name}.1 ${out}/${name}.readme.txt
           ${out}/dosvga-${name}.desktop.in
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=${name} -DVERSION=${PROJECT_VERSION}
            -DUSAGE_DIR=${usage_dir} -DOUT_DIR=${out} -P ${usage_dir}/render-usage.cmake
    DEPENDS ${usage_files} ${usage_dir}/render-usage.cmake
    COMMENT "Rendering the usage of ${name}"
    VERBATIM)
  target_sources(${name} PRIVATE ${out}/${name}_usage.cpp)
  install(FILES ${out}/${name}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# dosvga_program_menu_entry(<name>): the program's desktop entry (rendered with its usage) and
# its icon, made from docs/<name>.png, installed where desktops look for them under the prefix.
# The entry starts the program by its installed path, found when the install is done.
function(dosvga_program_menu_entry name)
  set(out ${CMAKE_BINARY_DIR}/usage)
  set(picture ${CMAKE_SOURCE_DIR}/docs/${name}.png)
  set(icons "")
  foreach(size 16 32 48 64 128 256)
    set(icon ${out}/icons/${size}/dosvga-${name}.png)
    file(MAKE_DIRECTORY ${out}/icons/${size})
    add_custom_command(
      OUTPUT ${icon}
      COMMAND dosvga_make_icon ${picture} ${icon} ${size}
      DEPENDS dosvga_make_icon ${picture}
      COMMENT "Making the ${size} px icon of ${name}"
      VERBATIM)
    list(APPEND icons ${icon})
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(${name}_icon ALL DEPENDS ${icons})
  install(CODE "
    get_filename_component(prefix \"\${CMAKE_INSTALL_PREFIX}\" ABSOLUTE)
    set(program \"\${prefix}/${CMAKE_INSTALL_BINDIR}/${name}\")
    include(\"${CMAKE_SOURCE_DIR}/docs/usage/desktop-exec.cmake\")
    desktop_exec(\"\${program}\" dosvga_exec)
    set(entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/dosvga-${name}.desktop\")
    message(STATUS \"Installing: \${entry}\")
    configure_file(\"${out}/dosvga-${name}.desktop.in\" \"\${entry}\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${entry}\")")
endfunction()
