# Files compiled into the program: the front-end build (Brotli-compressed),
# the shell's own page script and the build-time configuration.

pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET GLOBAL libbrotlienc)
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)

add_executable(zelo_embed_tool ${CMAKE_SOURCE_DIR}/cmake/embed/embed_files.cpp)
zelo_strict_warnings(zelo_embed_tool)
target_link_libraries(zelo_embed_tool PRIVATE PkgConfig::BROTLIENC PkgConfig::GLIB)

# Adds to `target` a generated source whose function `function` (qualified
# name) returns the text of `input`.
function(zelo_embed_text target function input)
  get_filename_component(name ${input} NAME)
  string(MAKE_C_IDENTIFIER ${name} name)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/generated/${name}.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND zelo_embed_tool text ${output} ${function} ${input}
    DEPENDS zelo_embed_tool ${input}
    COMMENT "Embedding ${name}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()

# The library `target` with the front end built by `npm run build` in ui/
# (ui/dist) and the content-security hash of `shell_script`.
function(zelo_embedded_ui_assets target shell_script)
  set(ui ${CMAKE_SOURCE_DIR}/ui)
  find_program(ZELO_NPM_FOR_ASSETS npm REQUIRED)
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS
    ${ui}/src/* ${ui}/public/* ${ui}/index.html ${ui}/package.json ${ui}/package-lock.json
    ${ui}/vite.config.ts ${ui}/tsconfig*.json)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/generated/embedded_assets.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${ZELO_NPM_FOR_ASSETS} run build --silent
    COMMAND zelo_embed_tool assets ${output} ${ui}/dist ${shell_script}
    WORKING_DIRECTORY ${ui}
    DEPENDS zelo_embed_tool ${inputs} ${shell_script}
    COMMENT "Building the front end and embedding it"
    VERBATIM)
  add_library(${target} STATIC ${output})
endfunction()
