# Writes the module-definition file of PDFium's import library from the
# declarations in search/pdfium_api.h, so the functions are listed once.
#   cmake -DHEADER=pdfium_api.h -DOUTPUT=pdfium.def -P PdfiumDef.cmake
# A declaration is a line that is not a comment or a directive and names
# PARVELO_PDFIUM_CALL followed by the function's name and its "(".
file(STRINGS ${HEADER} _declarations REGEX "^[^/#]* PARVELO_PDFIUM_CALL [A-Za-z_0-9]+\\(")
set(_def "LIBRARY pdfium.dll\nEXPORTS\n")
foreach(_declaration IN LISTS _declarations)
  string(REGEX MATCH "PARVELO_PDFIUM_CALL ([A-Za-z_0-9]+)\\(" _ "${_declaration}")
  string(APPEND _def "${CMAKE_MATCH_1}\n")
endforeach()
if(NOT _declarations)
  message(FATAL_ERROR "${HEADER} declares no PDFium function")
endif()
file(WRITE ${OUTPUT} "${_def}")
