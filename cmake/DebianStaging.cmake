# Run by CPack on the staged files before the .deb is made: compresses the
# manual pages as Debian expects (gzip -9n, no timestamp) and adds the doc
# folder's copyright file and changelog.
find_program(GZIP gzip REQUIRED)

set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT IS_DIRECTORY "${root}")
  message(FATAL_ERROR "staged files not found in ${root}")
endif()

file(GLOB pages "${root}/share/man/man*/*.[1-9]")
foreach(page IN LISTS pages)
  execute_process(COMMAND ${GZIP} -9nf "${page}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${page} failed")
  endif()
endforeach()

set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${doc}")
file(COPY_FILE "${CPACK_TESSARIN_DEBIAN_DIR}/copyright" "${doc}/copyright")
configure_file("${CPACK_TESSARIN_DEBIAN_DIR}/changelog" "${doc}/changelog" @ONLY)
execute_process(COMMAND ${GZIP} -9nf "${doc}/changelog" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip ${doc}/changelog failed")
endif()
