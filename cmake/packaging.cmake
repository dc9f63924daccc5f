# Installing the engine (cmake --install) and packaging it for Debian (cpack -G DEB).
#
#   cmake --install BUILD --prefix /usr/local
#     bin/tovrin, share/man/man6/tovrin.6.gz, share/doc/tovrin/README.md and COPYING, the
#     documents of docs/ in share/doc/tovrin/docs/ (where the README's links find them) and
#     share/doc/tovrin/examples/tovrin.ini (every key with its default),
#     share/tovrin/personalities/tuned.txt and tuned_eval.txt (the tuned evaluation)
#   cmake -S . -B BUILD -DTOVRIN_DEBIAN_PACKAGE=ON ... && cmake --build BUILD && cd BUILD && cpack -G DEB
#     the Debian package: the engine in /usr/games as Debian's games are, plus the package's
#     copyright file and changelog.Debian.gz; its dependencies (the C++ runtime and the
#     tablebase prober's libfathom1) are found by dpkg-shlibdeps from what the program links.
# The Windows build installs tovrin.exe, the README, COPYING, the documents and the example
# settings, no manual page.

option(TOVRIN_DEBIAN_PACKAGE "Install Debian's layout (engine in games/, package copyright and changelog)" OFF)

set(CMAKE_INSTALL_DOCDIR "share/doc/tovrin" CACHE PATH "Documentation folder under the prefix")
include(GNUInstallDirs)

if(TOVRIN_DEBIAN_PACKAGE)
  set(tovrin_bindir games)
else()
  set(tovrin_bindir ${CMAKE_INSTALL_BINDIR})
endif()

install(TARGETS tovrin RUNTIME DESTINATION ${tovrin_bindir})
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs FILES_MATCHING PATTERN "*.md")
install(FILES ${CMAKE_SOURCE_DIR}/docs/tovrin.ini DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# The licence goes with every copy; Debian's package names it in its copyright file instead, and
# the system keeps the text in /usr/share/common-licenses.
if(NOT TOVRIN_DEBIAN_PACKAGE)
  install(FILES ${CMAKE_SOURCE_DIR}/COPYING DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The tuned evaluation. A personality's EvalData name is read relative to the engine's working
# folder, which a GUI chooses: the installed personality names its eval data file by the full
# path it is installed at (under /usr for the Debian package). The Windows build is unpacked
# anywhere and keeps the repository's relative name, found from the folder the engine runs in.
if(WIN32)
  install(FILES ${CMAKE_SOURCE_DIR}/personalities/tuned.txt ${CMAKE_SOURCE_DIR}/personalities/tuned_eval.txt
          DESTINATION personalities)
else()
  set(tovrin_personality_dir ${CMAKE_INSTALL_DATADIR}/tovrin/personalities)
  set(tovrin_personality_prefix "")
  if(TOVRIN_DEBIAN_PACKAGE)
    set(tovrin_personality_prefix /usr)
  endif()
  install(FILES ${CMAKE_SOURCE_DIR}/personalities/tuned_eval.txt DESTINATION ${tovrin_personality_dir})
  install(CODE "set(TOVRIN_PERSONALITY_SOURCE \"${CMAKE_SOURCE_DIR}/personalities/tuned.txt\")
set(TOVRIN_PERSONALITY_DIR \"${tovrin_personality_dir}\")
set(TOVRIN_PERSONALITY_WORK \"${CMAKE_BINARY_DIR}/packaging\")
set(TOVRIN_PERSONALITY_PREFIX \"${tovrin_personality_prefix}\")")
  install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/install_personality.cmake)
endif()

# Manual pages and Debian changelogs are installed compressed: gzip -9n, without name or time
# stamp, so that the same sources give the same files.
function(tovrin_gzip_file source compressed)
  set(plain ${CMAKE_BINARY_DIR}/packaging/${compressed})
  string(REGEX REPLACE "\\.gz$" "" plain ${plain})
  add_custom_command(
    OUTPUT ${plain}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${plain}
    COMMAND gzip -9nf ${plain}
    DEPENDS ${source}
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY TOVRIN_GZIPPED_FILES ${plain}.gz)
endfunction()

if(NOT WIN32)
  tovrin_gzip_file(${CMAKE_SOURCE_DIR}/docs/tovrin.6 tovrin.6.gz)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/tovrin.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()

if(TOVRIN_DEBIAN_PACKAGE)
  tovrin_gzip_file(${CMAKE_SOURCE_DIR}/packaging/debian/changelog changelog.Debian.gz)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/copyright
                ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tovrin)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME tovrin)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_PACKAGE_CONTACT "Tovrin developers <tovrin@example.org>")
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xboard | pychess | scid")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chess engine for the UCI and xboard protocols")
  # The extended description; CPack puts the summary above it as the synopsis line.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tovrin is a chess engine: a console program that a chess GUI (xboard,
cutechess, Arena, Scid, pychess and others) starts and drives with the UCI
protocol or the xboard protocol version 2. It searches with bitboards and a
principal-variation alpha-beta search shared by up to 64 threads, plays
standard chess and Chess960, ponders, analyses, can play at a reduced
strength, reads Polyglot opening books and probes Syzygy endgame tablebases.
.
Started with arguments it is a tool: perft, EPD test suites, a benchmark,
book and tablebase probes.")
  include(CPack)
endif()

get_property(tovrin_gzipped GLOBAL PROPERTY TOVRIN_GZIPPED_FILES)
if(tovrin_gzipped)
  add_custom_target(tovrin_docs ALL DEPENDS ${tovrin_gzipped})
endif()
