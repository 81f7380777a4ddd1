# Unity build (-DCMAKE_UNITY_BUILD=ON, as scripts/build.sh configures the
# release and test kinds):
# the sources of a target are compiled in batches of eight, one compiler run
# per batch, so the Qt, test framework and standard headers are parsed and
# their inline code is generated once per batch instead of once per source.
# The sanitizer build's compile time roughly halves (a third for the Qt
# libraries); reports still name the original file and line, and ccache keeps
# its hits (also across checkouts in other folders). Without the switch every
# source is compiled on its own: a rebuild after editing one source compiles
# only that one.

# Sources compiled on their own, outside the batches: they define helpers
# (in an anonymous namespace) of the same name as a source batched with them,
# need a macro before their first include, or derive their tests from a
# fixture in an anonymous namespace (GCC warns about that outside the main
# source). Paths from the project root; a source belongs to the folder whose
# CMakeLists.txt adds it. A new source that clashes with a neighbour fails to
# compile ("redefinition of ...") and goes into this list.
set(TAV_UNITY_SKIP
  app/QuistalView.cpp
  app/tests/SettingsTest.cpp
  app/tests/WebCheckTest.cpp
  framework/tests/KqIOUtilsTest.cpp
  framework/tests/KqLangTest.cpp
  launcher/codec/tests/PointRecordCoderTest.cpp
  launcher/gui/ToolPanel.cpp
  launcher/io/PointReader_bil.cpp
  launcher/io/PointReader_dtm.cpp
  launcher/io/PointReader_txt2.cpp
  launcher/process/tests/FieldOperationsTest.cpp
  launcher/process/tests/FieldOptionsTest.cpp
  launcher/process/tests/OperationsTest.cpp
  platform/glui/Draw.cpp
  platform/glui/Listbox.cpp
  tools/ostvale/tests/OstvaleProgramTest.cpp
  view3d/LasGL3dProp.cpp
  view3d/LasViewFileLas.cpp
  view3d/tests/LasColorFramesTest.cpp
  view3d/tests/LasRefPosFixTest.cpp)

# The folders CMake has added, below DIR (itself included).
function(tav_added_dirs dir out)
  set(all ${dir})
  get_property(subs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subs)
    tav_added_dirs(${sub} below)
    list(APPEND all ${below})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# Only a folder this configuration added can take the property: the test
# folders are not added without BUILD_TESTING.
function(tav_unity_skip)
  if(NOT CMAKE_UNITY_BUILD)
    return()
  endif()
  tav_added_dirs(${PROJECT_SOURCE_DIR} added)
  # and the library sources a fuzz target compiles instrumented (cmake/TavFuzz.cmake)
  get_property(fuzz_alone GLOBAL PROPERTY TAV_FUZZ_ALONE)
  foreach(src IN LISTS TAV_UNITY_SKIP fuzz_alone)
    cmake_path(GET src PARENT_PATH dir)
    if(${PROJECT_SOURCE_DIR}/${dir} IN_LIST added AND EXISTS ${PROJECT_SOURCE_DIR}/${src})
      set_property(SOURCE ${PROJECT_SOURCE_DIR}/${src} DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}
        PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
