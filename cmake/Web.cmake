# The web pages: a separate Emscripten build of varnok52-demo and of the font playground's
# renderer, assembled with web/ into ${VARNOK52_WEB_DIR}. Not part of `all`, so the native build
# does not need Emscripten.
set(VARNOK52_WEB_DIR ${CMAKE_BINARY_DIR}/web)

# The playground offers the font files the native tool exports.
add_custom_target(web
  COMMAND ${CMAKE_COMMAND} -E env VARNOK52_TOOL=$<TARGET_FILE:varnok52>
          ${PROJECT_SOURCE_DIR}/scripts/build-web ${CMAKE_BINARY_DIR}/wasm ${VARNOK52_WEB_DIR}
          -DVARNOK52_WERROR=${VARNOK52_WERROR}
  COMMENT "Building the web pages into ${VARNOK52_WEB_DIR}"
  USES_TERMINAL VERBATIM)
add_dependencies(web varnok52)

# Serves the page on http://127.0.0.1:8000/ until interrupted.
add_custom_target(serve
  COMMAND node ${PROJECT_SOURCE_DIR}/scripts/serve-web.mjs ${VARNOK52_WEB_DIR} 8000
  DEPENDS web
  USES_TERMINAL VERBATIM)
