# Shared options for every target of the project, and the helpers that create libraries, tests
# and benchmarks in the same shape everywhere.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_AUTOMOC ON)
# A target's resources are compiled by a rule of Qt's own (cvx_compile_resources): CMake's AUTORCC
# rule hands its paths to the shell unquoted, and a checkout whose path held a quote, a "$", a "&"
# or a parenthesis did not build.
set(CMAKE_AUTORCC OFF)
# A target's moc step reads headers only: it need not wait until every library the target links is
# built. Waiting chained the libraries one after the other and held back a build on many cores.
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

# Line tables and function names are enough for a backtrace; full debug information made objects up
# to twice as large and their compiling a sixth slower. -DCVX_DEBUG_LEVEL=2 gives it back for a
# debugging session.
set(CVX_DEBUG_LEVEL 1 CACHE STRING "Debug information level (-g<level>) of the RelWithDebInfo build")
add_compile_options($<$<CONFIG:RelWithDebInfo>:-g${CVX_DEBUG_LEVEL}>)

# lld where it is: the system linker took seconds for each of the large test executables. Not mold:
# Debian 12's (1.10) puts the thread-local zeroes at the start of the region made read-only after
# relocation, outside any segment; where the next segment starts a page, the loader's protection of
# that region fails and the program does not start at all ("cannot apply additional memory
# protection after relocation"), as a checkout's path can decide (layering.EveryProgramLoadsWhereverItWasBuilt).
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld CVX_HAVE_LINKER_lld)
if(CVX_HAVE_LINKER_lld)
    add_link_options(-fuse-ld=lld)
endif()

find_program(CVX_CCACHE ccache)
if(CVX_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER ${CVX_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CVX_CCACHE})
endif()
include(${CMAKE_CURRENT_LIST_DIR}/CvxDepfileNames.cmake)

# The program and the modules it loads when it needs them share a folder in the build. An install
# puts the program in bin/ and its modules in a folder of their own under lib/; a test program, one
# folder down in tests/, finds them where that folder stands from it (tests/support).
set(CVX_PROGRAM_DIR ${CMAKE_BINARY_DIR}/src/app)
include(GNUInstallDirs)
set(CVX_INSTALL_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/cinovaxel)
file(RELATIVE_PATH CVX_INSTALL_MODULE_DIR_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
    ${CMAKE_INSTALL_PREFIX}/${CVX_INSTALL_MODULE_DIR})

# Where the "mariadb" test fixture keeps the info file of the run's server (tests/support).
set(CVX_MARIADB_STATE_DIR ${CMAKE_BINARY_DIR}/mariadb-fixture)
# The initialised data folder every MariaDB server of the build starts from, the run's and the
# tests' own: made once, by the first start (tests/support/mariadb-fixture.sh).
set(CVX_MARIADB_TEMPLATE_DIR ${CMAKE_BINARY_DIR}/mariadb-template)

# The temporary folder of a ctest run's tests, this build tree's own (short: sockets live under it),
# so that the run's last check finds what its tests left there ("tempfolders" in tests/support).
string(MD5 cvx_build_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${cvx_build_hash}" 0 8 cvx_build_hash)
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
    set(CVX_TEST_TMPDIR "$ENV{TMPDIR}/cvxsuite-${cvx_build_hash}")
else()
    set(CVX_TEST_TMPDIR "/tmp/cvxsuite-${cvx_build_hash}")
endif()
# The TMPDIR it was made from, read by test.sh, which configures again for another.
set(CVX_TEST_TMPDIR_FROM "$ENV{TMPDIR}" CACHE INTERNAL "TMPDIR of the configure")
# The environment of every program the test run starts: test cases, benchmarks and fuzz replays.
# The cases expect the program's English texts: the machine's own language (a French desktop) must not
# choose them. Those of another language set it themselves. No test reaches the display or the session
# bus of the desktop the run was started from: Qt's offscreen platform still took OpenGL through
# DISPLAY, and crashed there or showed windows on it. A test that needs X starts its own
# (tests/support/cvxXSession.h); empty, these name nothing to connect to, as where none is set.
set(CVX_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false;LC_ALL=C.UTF-8;TMPDIR=${CVX_TEST_TMPDIR}"
    "DISPLAY=;WAYLAND_DISPLAY=;XAUTHORITY=;DBUS_SESSION_BUS_ADDRESS=" "CVX_MARIADB_TEMPLATE=${CVX_MARIADB_TEMPLATE_DIR}")

# Headers precompiled once per target: the Qt and standard headers nearly every file includes.
set(CVX_PCH_CORE
    <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QDir> <QtCore/QFile> <QtCore/QFileInfo>
    <QtCore/QHash> <QtCore/QList> <QtCore/QMap> <QtCore/QObject> <QtCore/QString>
    <QtCore/QStringList> <QtCore/QVariant> <memory> <optional> <vector>)
set(CVX_PCH_WIDGETS <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QLabel> <QtGui/QPainter>)

# cvx_compile_resources(<target>)
# The .qrc files among the target's sources, compiled by rcc into files of the target, each alone:
# two of them in one unit define the same names.
function(cvx_compile_resources target)
    get_target_property(qrc ${target} SOURCES)
    list(FILTER qrc INCLUDE REGEX "\\.qrc$")
    if(NOT qrc)
        return()
    endif()
    qt6_add_resources(made ${qrc})
    set_source_files_properties(${made} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
    target_sources(${target} PRIVATE ${made})
endfunction()

function(cvx_target_options target)
    # At the end of the target's folder, once every source is added (a generated .qrc among them).
    get_target_property(deferred ${target} CVX_RESOURCES_DEFERRED)
    if(NOT deferred)
        set_target_properties(${target} PROPERTIES CVX_RESOURCES_DEFERRED ON)
        # A deferred call reads its arguments when it runs: the name is written into it now.
        cmake_language(EVAL CODE "cmake_language(DEFER CALL cvx_compile_resources [[${target}]])")
    endif()
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> -Wnon-virtual-dtor -Wcast-align
        -Woverloaded-virtual -Wformat=2 -Wno-unused-parameter)
    target_compile_definitions(${target} PRIVATE
        QT_NO_URL_CAST_FROM_STRING
        QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
        QT_USE_QSTRINGBUILDER
        QT_DISABLE_DEPRECATED_UP_TO=0x060000)
endfunction()

# Test code is glue around the libraries, which keep their optimisation and line tables. Optimising
# the test files took most of a cold build's time on a small machine (each expands the test macros
# and the Qt templates again; a file took 2.4 times as long, and its line tables a third more),
# while the tests spend their time in the libraries, the engines and the waits. A failure names its
# file and line through the test macros all the same.
set(CVX_TEST_CODE_FLAGS "-O0;-g0" CACHE STRING "Compiler flags of the test code (the tests and their support)")
# GCC collects its garbage as its heap passes a size it sets from the machine's memory: a test
# file's macros and templates made it collect again and again, a tenth of the file's time. Half
# a gigabyte before the first collection: most test files never collect.
set(CVX_TEST_CODE_MEMORY $<$<CXX_COMPILER_ID:GNU>:--param=ggc-min-expand=100 --param=ggc-min-heapsize=524288>)
# A check under an unbraced if before an else is a check that may never run.
set(CVX_TEST_CODE_CHECKS -Werror=dangling-else)
# cvx_test_code_options(<target> [HEADERS_ALONE])
# HEADERS_ALONE: the target's files each include one header (cvx_test_headers_alone).
function(cvx_test_code_options target)
    cmake_parse_arguments(ARG "HEADERS_ALONE" "" "" ${ARGN})
    cvx_target_options(${target})
    target_compile_options(${target} PRIVATE ${CVX_TEST_CODE_FLAGS} ${CVX_TEST_CODE_MEMORY} ${CVX_TEST_CODE_CHECKS})
    # The header-alone units are compiled each alone in a unity build too.
    if(CVX_TEST_UNITY_BATCH EQUAL 0 OR ARG_HEADERS_ALONE)
        get_target_property(links ${target} LINK_LIBRARIES)
        set(ui OFF)
        if(links MATCHES "Widgets|_ui(;|$)")
            set(ui ON)
        endif()
        set(headers)
        if(ui)
            cvx_test_code_pch(headers cvx_pch_testcode_ui "GTest::gtest;Qt6::Widgets" <gtest/gtest.h> <QtCore/qobject.h>
                <QtWidgets/qwidget.h>)
        endif()
        cvx_test_code_pch(headers cvx_pch_testcode_core "GTest::gtest;Qt6::Core" <gtest/gtest.h> <QtCore/qobject.h>)
        if(ARG_HEADERS_ALONE)
            # A header alone reaches gtest only when it uses it.
            if(ui)
                cvx_test_code_pch(headers cvx_pch_testheaders_ui Qt6::Widgets <QtCore/qobject.h> <QtWidgets/qwidget.h>)
            endif()
            cvx_test_code_pch(headers cvx_pch_testheaders_core Qt6::Core <QtCore/qobject.h>)
        endif()
        # Each file waits for the precompiled headers, or it would be compiled without one.
        list(TRANSFORM headers APPEND ${CMAKE_PCH_EXTENSION} OUTPUT_VARIABLE made)
        get_target_property(sources ${target} SOURCES)
        set_property(SOURCE ${sources} APPEND PROPERTY OBJECT_DEPENDS ${made})
        # A header alone is only checked: no code is made of it.
        set(syntax)
        if(ARG_HEADERS_ALONE)
            set(syntax --syntax-only)
        endif()
        # Unquoted, so that no launcher (no ccache) leaves no empty argument.
        set(launcher ${CMAKE_SOURCE_DIR}/cmake/pch-if-covered.sh ${syntax} ${headers} -- ${CMAKE_CXX_COMPILER_LAUNCHER})
        set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${launcher}")
    endif()
endfunction()

# cvx_test_unity(<target>)
# With CVX_TEST_UNITY_BATCH above 0, the target's files (a test program's, the test support's) are
# compiled that many at a time as one unit, on the tests' precompiled header. Without one the
# support's files were each compiled on no precompiled header at all, four to five seconds apiece.
function(cvx_test_unity target)
    if(NOT CVX_TEST_UNITY_BATCH GREATER 0)
        return()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${CVX_TEST_UNITY_BATCH})
    # Included in a unit, a file's test fixtures in an anonymous namespace look to the compiler
    # like types of a header's: that is what the files mean, and no fault.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    if(NOT TARGET cvx_pch_test)
        # Built with the test code's own options, or the compiler would not take it.
        cvx_shared_pch(cvx_pch_test "GTest::gtest;Qt6::Core" ${CVX_PCH_CORE} <gtest/gtest.h>)
        target_compile_options(cvx_pch_test PRIVATE ${CVX_TEST_CODE_FLAGS} ${CVX_TEST_CODE_MEMORY} ${CVX_TEST_CODE_CHECKS})
    endif()
    target_precompile_headers(${target} REUSE_FROM cvx_pch_test)
endfunction()

# cvx_test_code_pch(<list> <name> <links> <headers>...)
# Makes (once) the precompiled header <name> of the headers given (the headers themselves, not
# Qt's forwarding ones, which a file reaching the header need not reach), and appends the header to
# include to <list>. Each test file is compiled on the first of its target's that holds only
# headers the file's own includes reach anyway (cmake/pch-if-covered.sh), so that a file that does
# not include what it uses still fails the build. A target gets only those whose definitions it
# has: their macros hold in a file compiled on them.
function(cvx_test_code_pch list name links)
    if(NOT TARGET ${name})
        cvx_shared_pch(${name} "${links}" ${ARGN})
        target_compile_options(${name} PRIVATE ${CVX_TEST_CODE_FLAGS} ${CVX_TEST_CODE_MEMORY} ${CVX_TEST_CODE_CHECKS})
        set(launcher ${CMAKE_SOURCE_DIR}/cmake/pch-if-covered.sh -- ${CMAKE_CXX_COMPILER_LAUNCHER})
        set_target_properties(${name} PROPERTIES CXX_COMPILER_LAUNCHER "${launcher}")
        # In a unity build only the headers compiled alone use it, when they are built.
        if(CVX_TEST_UNITY_BATCH GREATER 0)
            set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
        endif()
    endif()
    get_target_property(dir ${name} BINARY_DIR)
    set(${list} ${${list}} ${dir}/CMakeFiles/${name}.dir/cmake_pch.hxx PARENT_SCOPE)
endfunction()

# cvx_test_headers_alone(<name> HEADERS ... LINKS ... [LIKE <test target>])
# Each header compiles on its own, in a file of one line: a test file that includes one after what
# that header uses itself would not show the header's missing include. Each line is compiled as a
# test file is (cmake/pch-if-covered.sh), on a precompiled header only when the header reaches all
# it holds: those of the headers are gtest's only where gtest's is the header's own. LIKE: with the
# definitions and include folders of the test program whose files include them.
# A unity build (CI's) compiles no test file alone, and builds these only when asked
# (cmake --build build --target <name>): they were an eighth of a cold build on two cores, 70 s of
# compiling, and the build a developer runs compiles each test file and header alone.
function(cvx_test_headers_alone name)
    cmake_parse_arguments(ARG "" "LIKE" "HEADERS;LINKS" ${ARGN})
    set(units)
    set(folders)
    foreach(header IN LISTS ARG_HEADERS)
        get_filename_component(header ${header} ABSOLUTE)
        get_filename_component(stem ${header} NAME_WE)
        get_filename_component(file ${header} NAME)
        get_filename_component(folder ${header} DIRECTORY)
        set(unit ${CMAKE_CURRENT_BINARY_DIR}/headers-alone/${stem}.cpp)
        file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${file}\"\n")
        list(APPEND units ${unit})
        list(APPEND folders ${folder})
    endforeach()
    add_library(${name} OBJECT ${units})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
    list(REMOVE_DUPLICATES folders)
    target_include_directories(${name} PRIVATE ${folders})
    target_link_libraries(${name} PRIVATE ${ARG_LINKS})
    if(ARG_LIKE)
        target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:${ARG_LIKE},COMPILE_DEFINITIONS>)
        target_include_directories(${name} PRIVATE $<TARGET_PROPERTY:${ARG_LIKE},INCLUDE_DIRECTORIES>)
    endif()
    cvx_test_code_options(${name} HEADERS_ALONE)
    if(CVX_TEST_UNITY_BATCH GREATER 0)
        set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
endfunction()

# Each test file is compiled on its own: the build itself shows a file that doesn't include what it
# uses. A header precompiled for them all hides a missing Qt include, and a file in a unit with
# others gets its neighbours' includes; so a file is compiled on a precompiled header only where its
# own includes reach all that header holds (cvx_test_code_options). A cold CI run on two cores built
# in 16m36s with every file compiled without one, and in 12m08s to 14m30s so (on a machine whose
# other cores were busy).
# A number above 0 compiles that many files at a time as one unit, on the tests' precompiled
# header: a quicker cold build, which no longer shows such a file. CI builds so (.ci/run): on two
# cores the test files were half of a cold build, and in units of 8 they took 417 s of compiling
# against 1,088; a folder's in one unit, a third less again. The build a developer runs (./test.sh) still compiles
# each alone. A unit shows instead what a file leaves in its neighbours' way (a using-directive, a
# helper's name alike in two files).
set(CVX_TEST_UNITY_BATCH 0 CACHE STRING "Test files compiled together as one unit (0: each alone)")
# The libraries' files likewise, N at a time (CI builds so, .ci/run): the program's own objects were
# half of a cold build on two cores, each file optimising again the Qt templates and inline code the
# others do. A build with the default (0) still compiles each alone, and one without precompiled
# headers shows a file that does not include what it uses.
set(CVX_UNITY_BATCH 0 CACHE STRING "Library files compiled together as one unit (0: each alone)")

# cvx_moc_pch(<target>)
# A target's moc step compiles one file of what moc made, on the target's precompiled header. Where
# no file of the target declares a Qt object, that file is empty, and loading the header (over
# 150 MB) was all its step did: a second or so, for most test programs and several libraries. Such a
# target's file is compiled without it. A file that declares one later, with no new configure,
# only compiles slower.
function(cvx_moc_pch target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    set(files)
    foreach(source IN LISTS sources)
        get_filename_component(source ${source} ABSOLUTE BASE_DIR ${folder})
        get_filename_component(stem ${source} NAME_WLE)
        get_filename_component(dir ${source} DIRECTORY)
        # moc looks at a file's header beside it too.
        list(APPEND files ${source} ${dir}/${stem}.h)
    endforeach()
    list(REMOVE_DUPLICATES files)
    foreach(file IN LISTS files)
        if(file MATCHES "\\.(h|cpp)$" AND EXISTS ${file})
            file(STRINGS ${file} declares REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
            if(declares)
                return()
            endif()
        endif()
    endforeach()
    get_target_property(built ${target} BINARY_DIR)
    set_source_files_properties(${built}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# cvx_shared_pch(<name> <link> <headers>...)
# A precompiled header is large (over 150 MB): the libraries and tests each share one of a kind
# instead of building their own. Made on first use.
function(cvx_shared_pch name link)
    if(TARGET ${name})
        return()
    endif()
    # Written only when it is not there yet: written again, it was compiled again at each configure.
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/${name}.cpp CONTENT "")
    add_library(${name} OBJECT ${CMAKE_BINARY_DIR}/${name}.cpp)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_link_libraries(${name} PRIVATE ${link})
    cvx_target_options(${name})
    target_precompile_headers(${name} PRIVATE ${ARGN})
endfunction()

# cvx_library_pch(<target>)
# The libraries, and the programs built as they are (the benchmarks, the fuzz replays), are compiled
# on the precompiled headers of the libraries: the widget one where the target reaches Qt Widgets
# (a large header: built once, for them all).
function(cvx_library_pch target)
    get_target_property(links ${target} LINK_LIBRARIES)
    if(links MATCHES "Widgets|_ui(;|$)")
        cvx_shared_pch(cvx_pch_ui Qt6::Widgets ${CVX_PCH_CORE} ${CVX_PCH_WIDGETS})
        target_precompile_headers(${target} REUSE_FROM cvx_pch_ui)
    else()
        cvx_shared_pch(cvx_pch_core Qt6::Core ${CVX_PCH_CORE})
        target_precompile_headers(${target} REUSE_FROM cvx_pch_core)
    endif()
endfunction()

# cvx_add_library(<folder> [UI] SOURCES ... LINKS ...)
# Creates cvx_<folder> (or cvx_<folder>_ui with UI). Only UI libraries may reach Qt Widgets,
# directly or through another library: the build refuses a wrong-way dependency.
# Why, and the test that checks what the build made: docs/decisions/core-ui-split.md.
function(cvx_add_library folder)
    cmake_parse_arguments(ARG "UI" "" "SOURCES;LINKS;PUBLIC_LINKS" ${ARGN})
    if(ARG_UI)
        set(target cvx_${folder}_ui)
    else()
        set(target cvx_${folder})
        foreach(dep IN LISTS ARG_LINKS ARG_PUBLIC_LINKS)
            if(dep MATCHES "Widgets|WebEngine|PrintSupport|_ui$")
                message(FATAL_ERROR "${target} is a core library and may not link ${dep}")
            endif()
        endforeach()
    endif()
    add_library(${target} STATIC ${ARG_SOURCES})
    if(CVX_UNITY_BATCH GREATER 0)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${CVX_UNITY_BATCH})
    endif()
    if(NOT ARG_UI)
        # For the layering test (tests/CMakeLists.txt): no core library may use Qt Widgets.
        set_property(GLOBAL APPEND PROPERTY CVX_CORE_LIBRARIES ${target})
    endif()
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_LINKS})
    cvx_target_options(${target})
    cvx_library_pch(${target})
    cvx_moc_pch(${target})
endfunction()

# The children of a test program that cvxTest::runChildren runs at once (tests/support).
set(CVX_CHILDREN_AT_ONCE 4)
# Where a run has no times of its own yet (a fresh clone), CTest starts its tests in the order they
# are declared, and one that needs that many processors starts only once as many are free at once:
# among the one-processor tests that never came before the end, and those cases ran one after the
# other there, two minutes of a cold run on two cores. A cost puts them first: each starts as the
# one before it frees its processors, beside the other tests (the first as the MariaDB fixture's
# start ends, tests/support).
set(CVX_CHILDREN_AT_ONCE_COST 1000)
# The cases named LONG (a quarter of a minute or more, most of it waiting) start next: the last
# folder's were among the last cases started, and ran alone at the run's end.
set(CVX_LONG_COST 100)

# cvx_add_test(<name> SOURCES ... LINKS ... [UI] [LABELS ...] [FIXTURES ...] [CHILDREN_AT_ONCE <case>...]
#              [LONG <case>...])
# One GoogleTest executable per subsystem; its cases are registered one by one in CTest and run
# offscreen, each in a fresh temporary data folder (see tests/support). A test of windows (UI, or
# a link to a _ui library) gets the window-driving support; the others link no Qt Widgets.
# CHILDREN_AT_ONCE names the cases (Suite.Case) that run children through runChildren: CTest counts
# each as that many processors, so that where the run has few, two of them never run side by side
# (four such cases, sixteen children busy all the time on two cores, each past its time bound).
# Under CTest, runChildren fails a case that is not named so.
function(cvx_add_test name)
    cmake_parse_arguments(ARG "UI" "TIMEOUT" "SOURCES;LINKS;LABELS;FIXTURES;CHILDREN_AT_ONCE;LONG" ${ARGN})
    set(target test_${name})
    foreach(dep IN LISTS ARG_LINKS)
        if(dep MATCHES "Widgets|WebEngine|PrintSupport|_ui$")
            set(ARG_UI TRUE)
        endif()
    endforeach()
    add_executable(${target} ${ARG_SOURCES})
    if(ARG_UI)
        set(links ${ARG_LINKS} cvx_testmain_ui cvx_testsupport_ui)
        # A window under test may open the detail view, which loads its web view module.
        add_dependencies(${target} cvx_detailweb)
    else()
        set(links ${ARG_LINKS} cvx_testmain cvx_testsupport)
        set_property(GLOBAL APPEND PROPERTY CVX_CORE_TESTS ${target})
    endif()
    list(APPEND links GTest::gtest GTest::gmock)
    target_link_libraries(${target} PRIVATE ${links})
    cvx_test_code_options(${target})
    cvx_test_unity(${target})
    cvx_moc_pch(${target})
    target_compile_definitions(${target} PRIVATE
        CVX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
        CVX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    # The folder's own headers compile alone, as the support's do.
    set(headers ${ARG_SOURCES})
    list(FILTER headers INCLUDE REGEX "\\.h$")
    if(headers)
        cvx_test_headers_alone(${target}_headers HEADERS ${headers} LINKS ${links} LIKE ${target})
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        TEST_PREFIX "${name}."
        TEST_LIST ${target}_TESTS)
    # Properties whose values are lists can't pass through gtest_discover_tests: set them on the
    # discovered cases from an include file that CTest reads after the discovery.
    set(env "${CVX_TEST_ENVIRONMENT};QTWEBENGINE_DISABLE_SANDBOX=1;CVX_CTEST=1")
    if("mariadb" IN_LIST ARG_FIXTURES)
        string(APPEND env ";CVX_MARIADB_INFO=${CVX_MARIADB_STATE_DIR}/info")
    endif()
    set(labels "${name};${ARG_LABELS}")
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_properties.cmake")
    list(TRANSFORM ARG_CHILDREN_AT_ONCE PREPEND "${name}.")
    list(TRANSFORM ARG_LONG PREPEND "${name}.")
    # CTest reads this script under no policy of ours: list(FIND), not if(IN_LIST), which needs one.
    file(WRITE ${script}
        "set(cvx_children_at_once \"${ARG_CHILDREN_AT_ONCE}\")\n"
        "set(cvx_long \"${ARG_LONG}\")\n"
        "foreach(t IN LISTS ${target}_TESTS)\n"
        "  set_tests_properties(\"\${t}\" PROPERTIES ENVIRONMENT \"${env}\" LABELS \"${labels}\" TIMEOUT ${ARG_TIMEOUT})\n")
    file(APPEND ${script} "  set_tests_properties(\"\${t}\" PROPERTIES FIXTURES_REQUIRED \"tempfolders;${ARG_FIXTURES}\")\n")
    # A row of a table of cases is named with its value after "  # ": the lists name it without.
    file(APPEND ${script}
        "  string(REGEX REPLACE \"  # .*\" \"\" case \"\${t}\")\n"
        "  list(FIND cvx_children_at_once \"\${case}\" at)\n"
        "  if(NOT at EQUAL -1)\n"
        "    set_tests_properties(\"\${t}\" PROPERTIES PROCESSORS ${CVX_CHILDREN_AT_ONCE} COST ${CVX_CHILDREN_AT_ONCE_COST}\n"
        "      ENVIRONMENT \"${env};CVX_TEST_PROCESSORS=${CVX_CHILDREN_AT_ONCE}\")\n"
        "  endif()\n"
        "  list(FIND cvx_long \"\${case}\" at)\n"
        "  if(NOT at EQUAL -1)\n"
        "    set_tests_properties(\"\${t}\" PROPERTIES COST ${CVX_LONG_COST})\n"
        "  endif()\n")
    # The system's own tools first: a version manager's shims ahead of them on the PATH start a
    # shell for every call, seconds each on a loaded machine. The developer's own browser is never
    # started: a test that opens an address gives its own.
    file(APPEND ${script} "  set_tests_properties(\"\${t}\" PROPERTIES ENVIRONMENT_MODIFICATION \"PATH=path_list_prepend:/usr/bin;BROWSER=unset:\")\n")
    file(APPEND ${script} "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# cvx_add_benchmark(<name> SOURCES ... LINKS ... [PAIRS] [PAIRS_ARGS <argument>...])
# Makes bench_<name>. The test run starts it and lists its benchmarks (bench.<name>), so a benchmark
# that no longer builds or starts fails the suite. A program that holds pairs of its benchmarks to
# goals (cvxBenchDatabase::run) says PAIRS: bench.<name>.pairs runs every pair (--pairs, with
# PAIRS_ARGS; bench/pairs-check.sh) and fails on a pair over a goal, a side of it that failed or did
# not run, or a report in JSON that is no document alone. It runs alone: the tests beside it start
# and end while it times.
# bench.<name> fails a program that holds pairs without PAIRS, which no test would run.
function(cvx_add_benchmark name)
    cmake_parse_arguments(ARG "PAIRS" "" "SOURCES;LINKS;PAIRS_ARGS" ${ARGN})
    add_executable(bench_${name} ${ARG_SOURCES})
    target_link_libraries(bench_${name} PRIVATE ${ARG_LINKS} benchmark::benchmark)
    # No benchmark declares a Qt object: a moc step would compile an empty file on the precompiled
    # header, a step and a third of a second each.
    set_target_properties(bench_${name} PROPERTIES AUTOMOC OFF)
    cvx_target_options(bench_${name})
    cvx_library_pch(bench_${name})
    # One of Google Benchmark's own main refuses --pairs and lists nothing; with --pairs, a program
    # that holds pairs lists their sides whatever the filter.
    add_test(NAME bench.${name}
        COMMAND bash -c "set -o pipefail; \"$1\" --benchmark_list_tests | grep '^BM_' || exit 1
            pairs=$(\"$1\" --pairs --benchmark_list_tests --benchmark_filter='^$' 2>/dev/null)
            if [ -n \"$pairs\" ] && [ \"$2\" != PAIRS ]; then
                echo \"$1 holds pairs that no test runs: cvx_add_benchmark($3 ... PAIRS)\"; exit 1
            fi"
        bench $<TARGET_FILE:bench_${name}> "$<IF:$<BOOL:${ARG_PAIRS}>,PAIRS,NONE>" ${name})
    set_tests_properties(bench.${name} PROPERTIES LABELS bench TIMEOUT 60 FIXTURES_REQUIRED tempfolders
        ENVIRONMENT "${CVX_TEST_ENVIRONMENT}")
    if(ARG_PAIRS)
        add_test(NAME bench.${name}.pairs
            COMMAND ${PROJECT_SOURCE_DIR}/bench/pairs-check.sh $<TARGET_FILE:bench_${name}> ${ARG_PAIRS_ARGS})
        # The first run makes the collection.
        set_tests_properties(bench.${name}.pairs PROPERTIES LABELS bench TIMEOUT 300 FIXTURES_REQUIRED tempfolders
            RUN_SERIAL TRUE ENVIRONMENT "${CVX_TEST_ENVIRONMENT}")
    endif()
endfunction()

# cvx_add_folder(<folder> LINKS ... [UI_LINKS ...])
# The usual shape of a src/<folder>: its *.cpp/*.h make cvx_<folder>; when it has a ui/ sub-folder,
# those files make cvx_<folder>_ui, which links the core library and Qt Widgets.
function(cvx_add_folder folder)
    cmake_parse_arguments(ARG "" "" "LINKS;UI_LINKS" ${ARGN})
    file(GLOB core_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    file(GLOB ui_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h)
    file(GLOB qrc CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    # A folder whose windows have no core logic of their own yet builds the UI library alone.
    set(core)
    if(core_sources OR NOT ui_sources)
        cvx_add_library(${folder} SOURCES ${core_sources} ${qrc} PUBLIC_LINKS ${ARG_LINKS})
        set(core cvx_${folder})
    endif()
    if(ui_sources)
        file(GLOB ui_qrc CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.qrc)
        cvx_add_library(${folder} UI SOURCES ${ui_sources} ${ui_qrc}
            PUBLIC_LINKS ${core} Qt6::Widgets ${ARG_UI_LINKS})
        if(NOT core)
            target_link_libraries(cvx_${folder}_ui PUBLIC ${ARG_LINKS})
        endif()
        target_include_directories(cvx_${folder}_ui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/ui)
    endif()
endfunction()

# cvx_add_folder_tests(<folder> LINKS ... [FIXTURES ...] [CHILDREN_AT_ONCE <case>...] [LONG <case>...])
# Every *.cpp of tests/<folder> goes into the folder's one test executable.
function(cvx_add_folder_tests folder)
    cmake_parse_arguments(ARG "" "TIMEOUT" "LINKS;FIXTURES;LABELS;CHILDREN_AT_ONCE;LONG" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    set(extra)
    if(ARG_TIMEOUT)
        list(APPEND extra TIMEOUT ${ARG_TIMEOUT})
    endif()
    if(ARG_CHILDREN_AT_ONCE)
        list(APPEND extra CHILDREN_AT_ONCE ${ARG_CHILDREN_AT_ONCE})
    endif()
    if(ARG_LONG)
        list(APPEND extra LONG ${ARG_LONG})
    endif()
    cvx_add_test(${folder} SOURCES ${sources} LINKS ${ARG_LINKS} FIXTURES ${ARG_FIXTURES} LABELS ${ARG_LABELS} ${extra})
endfunction()
