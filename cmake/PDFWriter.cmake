# PDF-Writer (PDFHummus) and its AES helper, built as static libraries from the
# sources that scripts/fetch-pdfwriter.sh unpacks (and patches), against the system's
# FreeType, zlib and libjpeg. The report writes JPEG only, so PDF-Writer is built
# without its TIFF and PNG images: libtiff and the six libraries it brings would
# otherwise be loaded into every host that scans the plug-in.

# A project that embeds this one may point at its own PDF-Writer checkout.
set (TALVENOR_PDFWRITER_DIR "${PROJECT_SOURCE_DIR}/third_party/pdfwriter" CACHE PATH
     "PDF-Writer folder holding PDFWriter/ and LibAesgm/")
set (PDFWRITER_ROOT "${TALVENOR_PDFWRITER_DIR}")

if (NOT EXISTS "${PDFWRITER_ROOT}/PDFWriter/PDFWriter.h")
    message (FATAL_ERROR "PDF-Writer sources not found in ${PDFWRITER_ROOT}: run scripts/fetch-pdfwriter.sh first")
endif()

find_package (Freetype REQUIRED)
find_package (ZLIB REQUIRED)
find_package (JPEG REQUIRED)

# The two static libraries under the given names: the plug-in's below, and the fuzz
# target's copy, which that target instruments.
function (talvenor_add_pdfwriter pdfwriter_target aesgm_target)
    add_library (${aesgm_target} STATIC
        "${PDFWRITER_ROOT}/LibAesgm/aescrypt.c"
        "${PDFWRITER_ROOT}/LibAesgm/aeskey.c"
        "${PDFWRITER_ROOT}/LibAesgm/aes_modes.c"
        "${PDFWRITER_ROOT}/LibAesgm/aes_ni.c"
        "${PDFWRITER_ROOT}/LibAesgm/aestab.c")
    target_include_directories (${aesgm_target} SYSTEM PUBLIC "${PDFWRITER_ROOT}/LibAesgm")

    # Third-party code: its own file list, compiled quietly.
    file (GLOB pdfwriter_sources CONFIGURE_DEPENDS "${PDFWRITER_ROOT}/PDFWriter/*.cpp")
    add_library (${pdfwriter_target} STATIC ${pdfwriter_sources})
    target_include_directories (${pdfwriter_target} SYSTEM PUBLIC "${PDFWRITER_ROOT}/PDFWriter")
    target_link_libraries (${pdfwriter_target} PUBLIC ${aesgm_target} Freetype::Freetype ZLIB::ZLIB JPEG::JPEG)
    # Public: the switches change PDF-Writer's headers (DocumentContext's members).
    target_compile_definitions (${pdfwriter_target} PUBLIC PDFHUMMUS_NO_TIFF=1 PDFHUMMUS_NO_PNG=1)
    target_compile_options (${pdfwriter_target} PRIVATE -w)
    target_compile_options (${aesgm_target} PRIVATE -w)
endfunction()

talvenor_add_pdfwriter (PDFWriter LibAesgm)

# Nothing outside the plug-in calls PDF-Writer: its symbols stay inside the module
# instead of being exported from it and looked up by the loader at every scan.
set_target_properties (PDFWriter LibAesgm PROPERTIES
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
