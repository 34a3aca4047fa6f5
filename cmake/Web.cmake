# The web target: the same engine, game and app sources built with emscripten (em++ 3.1.6, clang 14,
# libc++ 13) into a page for browsers (WebGL2, IndexedDB, fetch) and a headless build for node. Configured
# by scripts/web; SDL2 comes from DEMOLITION_WEB_SDL2, the folder scripts/web installs Debian's SDL2
# source into once, built for the web (Debian's emscripten has no SDL2 port).

set(DEMOLITION_WEB_SDL2 "" CACHE PATH "SDL2 built for the web (include/ and lib/libSDL2.a)")
if(NOT EXISTS "${DEMOLITION_WEB_SDL2}/lib/libSDL2.a")
    message(FATAL_ERROR "DEMOLITION_WEB_SDL2 must name SDL2 built for the web (scripts/web builds it)")
endif()

# The header-only libraries come from Debian's own packages; only their folders are let in, never the
# whole of /usr/include, whose C library is not the web's.
set(WEB_SYSTEM_INCLUDE ${CMAKE_BINARY_DIR}/system-include)
file(MAKE_DIRECTORY ${WEB_SYSTEM_INCLUDE})
foreach(dependency nlohmann fmt CLI stb)
    if(NOT EXISTS /usr/include/${dependency})
        message(FATAL_ERROR "/usr/include/${dependency} is missing (scripts/setup installs it)")
    endif()
    file(CREATE_LINK /usr/include/${dependency} ${WEB_SYSTEM_INCLUDE}/${dependency} SYMBOLIC)
endforeach()

# em++ ignores exceptions unless asked (the first throw would end the run); the coroutines are libc++ 13's
# <experimental/coroutine>, which clang 14 calls deprecated. No threads: the SDK stand-ins work in the
# frame (DEMOLITION_SINGLE_THREADED).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
add_compile_definitions(DEMOLITION_SINGLE_THREADED=1 FMT_HEADER_ONLY=1)

add_library(project_warnings INTERFACE)
target_compile_options(project_warnings INTERFACE -Wall -Wextra -Werror -Wno-deprecated-experimental-coroutine)

# --- engine, with the web's platform services instead of SQLite and libcurl ---
file(GLOB_RECURSE ENGINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/*.cpp)
list(FILTER ENGINE_SOURCES EXCLUDE REGEX ".*/engine/backend/sdl/.*")
list(FILTER ENGINE_SOURCES EXCLUDE REGEX ".*/engine/net/curl/.*")
list(FILTER ENGINE_SOURCES EXCLUDE REGEX ".*/engine/settings/SqliteSettingsBackend\\.cpp$")
add_library(engine STATIC ${ENGINE_SOURCES})
target_include_directories(engine PUBLIC ${CMAKE_SOURCE_DIR})
target_include_directories(engine SYSTEM PUBLIC ${WEB_SYSTEM_INCLUDE})
target_compile_options(engine PUBLIC -Wno-deprecated-experimental-coroutine)
target_link_libraries(engine PRIVATE project_warnings)

# --- sdk: the clients; the emulator is the server's side and stays native ---
file(GLOB_RECURSE SDK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sdk/*.cpp)
list(REMOVE_ITEM SDK_SOURCES ${CMAKE_SOURCE_DIR}/sdk/services/ServicesEmulator.cpp
    ${CMAKE_SOURCE_DIR}/sdk/services/ServicesSession.cpp)
add_library(sdk STATIC ${SDK_SOURCES})
target_link_libraries(sdk PUBLIC engine PRIVATE project_warnings)

# --- game and bot ---
file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/*.cpp)
add_library(game STATIC ${GAME_SOURCES})
target_link_libraries(game PUBLIC sdk engine PRIVATE project_warnings)
target_compile_definitions(game PRIVATE DEMOLITION_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

file(GLOB_RECURSE BOT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/bot/*.cpp)
add_library(demolition_bot STATIC ${BOT_SOURCES})
target_link_libraries(demolition_bot PUBLIC game engine PRIVATE project_warnings)

# --- the session and the web's platform (fetch, the page's origin) ---
file(GLOB APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/*.cpp)
list(REMOVE_ITEM APP_SOURCES ${CMAKE_SOURCE_DIR}/app/main.cpp ${CMAKE_SOURCE_DIR}/app/NativePlatform.cpp)
add_library(demolition_app STATIC ${APP_SOURCES} ${CMAKE_SOURCE_DIR}/app/web/WebPlatform.cpp)
target_link_libraries(demolition_app PUBLIC demolition_bot game engine PRIVATE project_warnings)

# --- engine_sdl on SDL2 for the web and WebGL2 ---
add_library(web_sdl2 STATIC IMPORTED)
set_target_properties(web_sdl2 PROPERTIES IMPORTED_LOCATION ${DEMOLITION_WEB_SDL2}/lib/libSDL2.a
    INTERFACE_INCLUDE_DIRECTORIES ${DEMOLITION_WEB_SDL2}/include/SDL2)
file(GLOB ENGINE_SDL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/backend/sdl/*.cpp)
set_source_files_properties(${CMAKE_SOURCE_DIR}/engine/backend/sdl/StbImplementation.cpp PROPERTIES
    COMPILE_OPTIONS "-w")
add_library(engine_sdl STATIC ${ENGINE_SDL_SOURCES})
target_link_libraries(engine_sdl PUBLIC engine web_sdl2 PRIVATE project_warnings)
target_include_directories(engine_sdl SYSTEM PRIVATE ${WEB_SYSTEM_INCLUDE}/stb)

# The page and the node build land together in one folder that a server can serve as it is.
set(DEMOLITION_WEB_OUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "Where the page and the node build go")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${DEMOLITION_WEB_OUT})

set(WEB_COMMON_LINK -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=8MB
    "-sEXPORTED_FUNCTIONS=_main,_malloc,_free")

# SDL's WebAudio device calls these (emscripten's own SDL2 port adds them the same way); the first
# resumes the audio context on the first touch, click or key, as browsers require. In a response file, so
# that no shell between CMake and em++ reads their '$'.
set(WEB_AUDIO_FUNCTIONS ${CMAKE_BINARY_DIR}/web-audio-functions.rsp)
file(WRITE ${WEB_AUDIO_FUNCTIONS} "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=$autoResumeAudioContext,$dynCall\n")

# --- the page: index.html, .js, .wasm, .data (content and font) ---
add_executable(demolition ${CMAKE_SOURCE_DIR}/app/web/BrowserMain.cpp)
target_link_libraries(demolition PRIVATE demolition_app engine_sdl project_warnings)
set_target_properties(demolition PROPERTIES OUTPUT_NAME index SUFFIX ".html")
set(WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
target_link_options(demolition PRIVATE ${WEB_COMMON_LINK} -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2
    -sMAX_WEBGL_VERSION=2 -lidbfs.js @${WEB_AUDIO_FUNCTIONS} -sMINIFY_HTML=0
    "-sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString"
    --shell-file ${CMAKE_SOURCE_DIR}/app/web/shell.html --pre-js ${CMAKE_SOURCE_DIR}/app/web/pre.js
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content" "SHELL:--preload-file ${WEB_FONT}@${WEB_FONT}")
set_property(TARGET demolition APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/app/web/shell.html
    ${CMAKE_SOURCE_DIR}/app/web/pre.js)

# --- headless under node: the real file system, the bot's lines on standard output ---
add_executable(demolition-node ${CMAKE_SOURCE_DIR}/app/web/NodeMain.cpp)
target_link_libraries(demolition-node PRIVATE demolition_app project_warnings)
target_link_options(demolition-node PRIVATE ${WEB_COMMON_LINK} -sENVIRONMENT=node -sNODERAWFS=1
    -sEXIT_RUNTIME=1)
