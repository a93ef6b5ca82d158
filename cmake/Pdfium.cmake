# The pinned prebuilt PDFium that scripts/setup fetched into .cache/pdfium.
if(WIN32)
  set(PARVELO_PDFIUM_DIR ${PROJECT_SOURCE_DIR}/.cache/pdfium/windows CACHE PATH "Folder with pdfium.dll")
  set(_pdfium_binary ${PARVELO_PDFIUM_DIR}/pdfium.dll)
else()
  set(PARVELO_PDFIUM_DIR ${PROJECT_SOURCE_DIR}/.cache/pdfium/linux CACHE PATH "Folder with libpdfium.so")
  set(_pdfium_binary ${PARVELO_PDFIUM_DIR}/libpdfium.so)
endif()
if(NOT EXISTS ${_pdfium_binary})
  message(FATAL_ERROR "PDFium not found at ${_pdfium_binary}: run scripts/setup first")
endif()

# The library's own version record is the one statement of its version: the
# licence text and its test take it from here.
set(_pdfium_version_file ${PARVELO_PDFIUM_DIR}/version.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_pdfium_version_file})
file(READ ${_pdfium_version_file} _pdfium_version_json)
foreach(_part major minor build patch)
  string(JSON _pdfium_${_part} GET "${_pdfium_version_json}" ${_part})
endforeach()
set(PARVELO_PDFIUM_VERSION "${_pdfium_major}.${_pdfium_minor}.${_pdfium_build}.${_pdfium_patch}")
set(PARVELO_PDFIUM_BUILD "${_pdfium_build}")
message(STATUS "PDFium ${PARVELO_PDFIUM_VERSION} from ${PARVELO_PDFIUM_DIR}")

add_library(pdfium SHARED IMPORTED GLOBAL)
if(WIN32)
  # An import library for just the functions that search/pdfium_api.h
  # declares, so that -static links still work.
  find_program(PARVELO_DLLTOOL NAMES x86_64-w64-mingw32-dlltool REQUIRED)
  set(_pdfium_api ${PROJECT_SOURCE_DIR}/search/pdfium_api.h)
  set(_pdfium_def ${PROJECT_BINARY_DIR}/pdfium/pdfium.def)
  set(_pdfium_implib ${PROJECT_BINARY_DIR}/pdfium/libpdfium.dll.a)
  set(_pdfium_copy ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/pdfium.dll)
  add_custom_command(
    OUTPUT ${_pdfium_def}
    COMMAND ${CMAKE_COMMAND} -DHEADER=${_pdfium_api} -DOUTPUT=${_pdfium_def} -P ${CMAKE_CURRENT_LIST_DIR}/PdfiumDef.cmake
    DEPENDS ${_pdfium_api} ${CMAKE_CURRENT_LIST_DIR}/PdfiumDef.cmake
    COMMENT "PDFium exports from search/pdfium_api.h"
    VERBATIM)
  add_custom_command(
    OUTPUT ${_pdfium_implib}
    COMMAND ${PARVELO_DLLTOOL} -d ${_pdfium_def} -l ${_pdfium_implib} -D pdfium.dll
    DEPENDS ${_pdfium_def}
    COMMENT "PDFium import library"
    VERBATIM)
  # Every program of the build lives in bin/ and finds pdfium.dll beside it.
  add_custom_command(
    OUTPUT ${_pdfium_copy}
    COMMAND ${CMAKE_COMMAND} -E copy ${_pdfium_binary} ${_pdfium_copy}
    DEPENDS ${_pdfium_binary}
    COMMENT "pdfium.dll into bin/"
    VERBATIM)
  add_custom_target(pdfium_files DEPENDS ${_pdfium_implib} ${_pdfium_copy})
  add_dependencies(pdfium pdfium_files)
  set_target_properties(pdfium PROPERTIES IMPORTED_LOCATION ${_pdfium_binary} IMPORTED_IMPLIB ${_pdfium_implib})
else()
  set_target_properties(pdfium PROPERTIES IMPORTED_LOCATION ${_pdfium_binary} IMPORTED_NO_SONAME TRUE)
endif()
