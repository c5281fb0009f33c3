# Run by CPack on the staged files before the Debian package is made: Debian
# keeps a game's binary in /usr/games (the plain install keeps bin/). The
# binary finds its content one folder up either way (../share/tare).
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(NOT EXISTS "${root}/usr/bin/tare")
  message(FATAL_ERROR "DebianLayout: no usr/bin/tare under ${root}")
endif()
file(MAKE_DIRECTORY "${root}/usr/games")
file(RENAME "${root}/usr/bin/tare" "${root}/usr/games/tare")
file(REMOVE_RECURSE "${root}/usr/bin")
file(GLOB entries "${root}/usr/share/applications/*.desktop")
foreach(entry ${entries})
  file(READ "${entry}" text)
  string(REGEX REPLACE "Exec=[^\n]*" "Exec=/usr/games/tare" text "${text}")
  file(WRITE "${entry}" "${text}")
endforeach()
