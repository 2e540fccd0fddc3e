# Files that other packages supply. They are looked for at build time, and only by the targets that use them.

# vexa_stage(supplied destination [sha256])
# A rule that copies `supplied`, an absolute path or a file of an npm dependency, into the build folder.
function(vexa_stage supplied destination)
  add_custom_command(OUTPUT "${destination}"
    COMMAND node "${PROJECT_SOURCE_DIR}/tools/stage-file.js" "${supplied}" "${destination}" ${ARGN}
    COMMENT "Taking ${supplied}"
    VERBATIM)
endfunction()

# vexa_embed_supplied(source MACRO supplied sha256)
# As vexa_embed, for a file that is not part of this repository.
function(vexa_embed_supplied source macro supplied digest)
  set(staged "${PROJECT_BINARY_DIR}/supplied/${digest}")
  vexa_stage("${supplied}" "${staged}" ${digest})
  set_property(SOURCE "${source}" APPEND PROPERTY COMPILE_DEFINITIONS "${macro}=\"${staged}\"")
  set_property(SOURCE "${source}" APPEND PROPERTY OBJECT_DEPENDS "${staged}")
endfunction()
