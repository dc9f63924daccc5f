# Run by `cmake --install` (and by CPack): installs the tuned personality with the full path of
# the installed eval data file, taken from the prefix of this installation, or from
# TOVRIN_PERSONALITY_PREFIX when the package fixes where it will live (/usr for Debian's).
# Set before it: TOVRIN_PERSONALITY_SOURCE, TOVRIN_PERSONALITY_DIR, TOVRIN_PERSONALITY_WORK,
# TOVRIN_PERSONALITY_PREFIX (may be empty).
set(prefix "${TOVRIN_PERSONALITY_PREFIX}")
if(NOT prefix)
  set(prefix "${CMAKE_INSTALL_PREFIX}")
endif()
file(READ "${TOVRIN_PERSONALITY_SOURCE}" text)
string(REGEX REPLACE "EvalData=[^\n]*" "EvalData=${prefix}/${TOVRIN_PERSONALITY_DIR}/tuned_eval.txt" text "${text}")
file(WRITE "${TOVRIN_PERSONALITY_WORK}/tuned.txt" "${text}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${TOVRIN_PERSONALITY_DIR}" TYPE FILE
     FILES "${TOVRIN_PERSONALITY_WORK}/tuned.txt")
