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
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=${name} -DVERSION=${PROJECT_VERSION}
            -DUSAGE_DIR=${usage_dir} -DOUT_DIR=${out} -P ${usage_dir}/render-usage.cmake
    DEPENDS ${usage_files} ${usage_dir}/render-usage.cmake
    COMMENT "Rendering the usage of ${name}"
    VERBATIM)
  target_sources(${name} PRIVATE ${out}/${name}_usage.cpp)
  install(FILES ${out}/${name}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
