# Ninja 1.11 reads a name of a compile's depfile only up to the first of a few characters it does not
# take (' & ; and others; a space, a "#" and a "$" it reads escaped): in a checkout whose path held
# one, every build compiled again each file that read a header there, the precompiled headers' readers
# first. There, each compile's depfile names its files from the build folder and, through a link made
# there to it, from the source folder (cmake/depfile-names.sh).
if(CMAKE_GENERATOR MATCHES "Ninja" AND
   ("${CMAKE_SOURCE_DIR}" MATCHES "[\"&'*;<>?\\\\^`|]" OR "${CMAKE_BINARY_DIR}" MATCHES "[\"&'*;<>?\\\\^`|]"))
    file(CREATE_LINK ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/cvx-source SYMBOLIC)
    foreach(lang C CXX)
        set(CMAKE_${lang}_COMPILER_LAUNCHER ${CMAKE_CURRENT_LIST_DIR}/depfile-names.sh ${CMAKE_BINARY_DIR}
            ${CMAKE_SOURCE_DIR} -- ${CMAKE_${lang}_COMPILER_LAUNCHER})
    endforeach()
endif()
